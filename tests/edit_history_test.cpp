// EditHistory on its own, driven as the line editor drives it: each step changes a TextBuffer
// and records the change, and undo and redo are applied to the same buffer. Each row lists its
// steps and what every undo and redo gives back: the text, where cursor and selection go, and
// whether more can be undone or redone. This executable replaces the global operator new
// (support/failing_allocations.h), so that a step can record with every allocation failing.

#include "editor/edit_history.h"
#include "editor/text_buffer.h"
#include "support/failing_allocations.h"

#include <cctype>
#include <cstddef>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kind = EditHistory::Kind;

struct Step {
    enum Op { Type, Backspace, Delete, Replace, Paste, Separate, Undo, Redo } op;
    std::size_t from = 0; // where the change starts, or the cursor for Backspace and Delete
    std::size_t to = 0;   // the end of the replaced selection
    std::string bytes;    // what is typed, pasted or put in the selection's place
    bool failing = false; // every allocation fails while the step records or prepares
};

Step TypeAt(std::size_t at, std::string bytes)
{
    return {Step::Type, at, at, std::move(bytes)};
}
Step BackspaceAt(std::size_t cursor)
{
    return {Step::Backspace, cursor, cursor, {}};
}
Step DeleteAt(std::size_t cursor)
{
    return {Step::Delete, cursor, cursor, {}};
}
Step ReplaceSelection(std::size_t from, std::size_t to, std::string bytes)
{
    return {Step::Replace, from, to, std::move(bytes)};
}
Step PasteAt(std::size_t at, std::string bytes)
{
    return {Step::Paste, at, at, std::move(bytes)};
}
Step Separate()
{
    return {Step::Separate, 0, 0, {}};
}
Step Undo()
{
    return {Step::Undo, 0, 0, {}};
}
Step Redo()
{
    return {Step::Redo, 0, 0, {}};
}
Step Failing(Step step)
{
    step.failing = true;
    return step;
}

struct Row {
    const char* name;
    std::string text; // before the first step
    std::vector<Step> steps;
    // One line per undo, redo and failed step, in order: "undo 'abc' 1,3 +undo -redo" is the
    // text after the undo, the anchor and the cursor it returned, and what can be undone and
    // redone after it; a failed step gives "failed 'text'".
    std::vector<std::string> heard;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

// Drives a history as the editor does: prepares the record, changes the text, commits; a
// record that cannot be prepared leaves text and history as they were.
class Driver {
public:
    explicit Driver(const std::string& text) : text_(text) {}

    void apply(const Step& step)
    {
        switch (step.op) {
        case Step::Separate:
            history_.separate();
            return;
        case Step::Undo:
        case Step::Redo:
            stepHistory(step.op == Step::Redo, step.failing);
            return;
        default:
            break;
        }
        Kind kind = Kind::Typing;
        std::size_t from = step.from;
        std::size_t to = step.to;
        EditHistory::Caret before{step.from, step.from};
        switch (step.op) {
        case Step::Backspace:
            kind = Kind::Backspace;
            from = step.from - 1;
            break;
        case Step::Delete:
            kind = Kind::Delete;
            to = step.from + 1;
            break;
        case Step::Replace:
            kind = Kind::Selection;
            before = {step.from, step.to};
            history_.separate();
            break;
        case Step::Paste:
            history_.separate();
            break;
        default:
            break;
        }
        std::string removed = text_.read(from, to);
        const std::string kept = removed;
        EditHistory::Record record;
        bool prepared = true;
        try {
            const FailingAllocations failing(step.failing ? 1 : 0);
            record = history_.prepare(kind, from, std::move(removed), step.bytes.size(), before,
                                      step.op == Step::Paste);
        } catch (const std::bad_alloc&) {
            heard_.push_back("failed '" + text_.text() + "'");
            prepared = false;
        }
        if (prepared) {
            text_.replace(from, to, step.bytes);
            EXPECT_EQ(history_.commit(std::move(record)), kept)
                << "the history keeps the removed bytes";
        }
        if (step.op == Step::Paste) {
            history_.separate();
        }
    }

    const std::vector<std::string>& heard() const { return heard_; }
    // Whether the history fits the text it was recorded on, or `other` instead.
    bool fits() const { return history_.fits(text_); }
    bool fits(std::string_view other) const { return history_.fits(TextBuffer(other)); }

private:
    // An undo or a redo as the editor makes it: prepared, the text replaced, committed.
    void stepHistory(bool forward, bool failing)
    {
        const char* what = forward ? "redo" : "undo";
        if (!(forward ? history_.canRedo() : history_.canUndo())) {
            heard_.push_back(what + std::string(" unavailable"));
            return;
        }
        EditHistory::Step step;
        try {
            const FailingAllocations failingAllocations(failing ? 1 : 0);
            forward ? history_.prepareRedo(text_, step) : history_.prepareUndo(text_, step);
        } catch (const std::bad_alloc&) {
            heard_.push_back("failed " + std::string(what) + " '" + text_.text() + "'" +
                             available());
            return;
        }
        const std::string before = text_.text();
        text_.replaceJoined(step.span.position, step.span.position + step.span.removed, step.bytes);
        EXPECT_EQ(step.removed, before.substr(step.span.position, step.span.removed))
            << "the " << what << " tells the bytes it replaced";
        EXPECT_EQ(text_.size(), before.size() - step.span.removed + step.span.added)
            << "the " << what << " replaced as many bytes as it tells";
        note(what, history_.commit(step, text_));
    }
    void note(const std::string& what, EditHistory::Caret caret)
    {
        heard_.push_back(what + " '" + text_.text() + "' " + std::to_string(caret.anchor) + "," +
                         std::to_string(caret.cursor) + available());
    }
    std::string available() const
    {
        return std::string(history_.canUndo() ? " +undo" : " -undo") +
               (history_.canRedo() ? " +redo" : " -redo");
    }

    TextBuffer text_;
    EditHistory history_;
    std::vector<std::string> heard_;
};

class EditHistoryTest : public testing::TestWithParam<Row> {};

TEST_P(EditHistoryTest, UndoAndRedoGiveBackEachGroup)
{
    const Row& row = GetParam();
    Driver driver(row.text);
    for (const Step& step : row.steps) {
        driver.apply(step);
    }
    EXPECT_EQ(driver.heard(), row.heard);
    EXPECT_TRUE(driver.fits()) << "the history fits the text it was recorded on";
}

// The check of the history against a text, as the editor's invariant check uses it: a text
// that could not have been the one recorded on is told apart.
struct Misfit {
    const char* name;
    std::string text;
    std::vector<Step> steps;
    std::string other; // a text the history does not fit
};

std::ostream& operator<<(std::ostream& out, const Misfit& row)
{
    return out << row.name;
}

class EditHistoryFitTest : public testing::TestWithParam<Misfit> {};

TEST_P(EditHistoryFitTest, DoesNotFitAnotherText)
{
    const Misfit& row = GetParam();
    Driver driver(row.text);
    for (const Step& step : row.steps) {
        driver.apply(step);
    }
    EXPECT_TRUE(driver.fits());
    EXPECT_FALSE(driver.fits(row.other));
}

const Misfit kMisfits[] = {
    {"typing_on_a_shorter_text", "", {TypeAt(0, "abc")}, "ab"},
    {"a_backspace_undone_on_a_text_without_its_byte", "abc", {BackspaceAt(3), Undo()}, "ab"},
    {"a_selection_restored_past_a_shorter_text",
     "abcdef",
     {ReplaceSelection(1, 6, "x"), Undo(), Redo()},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditHistoryFitTest, testing::ValuesIn(kMisfits),
                         [](const testing::TestParamInfo<Misfit>& row) { return row.param.name; });

// A long run of Backspace: its merged bytes outgrow any small-string buffer, so each merge
// allocates.
std::vector<Step> Backspaces(std::size_t from, std::size_t count)
{
    std::vector<Step> steps;
    for (std::size_t k = 0; k < count; ++k) {
        steps.push_back(BackspaceAt(from - k));
    }
    return steps;
}

std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";

const Row kRows[] = {
    {"nothing to undo or redo at first",
     "abc",
     {Undo(), Redo()},
     {"undo unavailable", "redo unavailable"}},
    {"typed run is one group",
     "",
     {TypeAt(0, "a"), TypeAt(1, "b"), TypeAt(2, "c"), Undo(), Undo()},
     {"undo '' 0,0 -undo +redo", "undo unavailable"}},
    {"separation splits typing",
     "",
     {TypeAt(0, "a"), TypeAt(1, "b"), Separate(), TypeAt(2, "c"), Undo(), Undo()},
     {"undo 'ab' 2,2 +undo +redo", "undo '' 0,0 -undo +redo"}},
    {"backspace run restored in order",
     "abcdef",
     {BackspaceAt(6), BackspaceAt(5), BackspaceAt(4), Undo(), Redo()},
     {"undo 'abcdef' 6,6 -undo +redo", "redo 'abc' 3,3 +undo -redo"}},
    {"delete run restored in order",
     "abcdef",
     {DeleteAt(1), DeleteAt(1), DeleteAt(1), Undo(), Redo()},
     {"undo 'abcdef' 1,1 -undo +redo", "redo 'aef' 1,1 +undo -redo"}},
    {"long backspace run restored whole",
     kAlphabet,
     Then(Backspaces(26, 20), {Undo()}),
     {"undo '" + kAlphabet + "' 26,26 -undo +redo"}},
    {"backspace after typing is a group of its own",
     "",
     {TypeAt(0, "ab"), BackspaceAt(2), Undo(), Undo()},
     {"undo 'ab' 2,2 +undo +redo", "undo '' 0,0 -undo +redo"}},
    {"delete after backspace is a group of its own",
     "abcd",
     {BackspaceAt(2), DeleteAt(1), Undo(), Undo()},
     {"undo 'acd' 1,1 +undo +redo", "undo 'abcd' 2,2 -undo +redo"}},
    {"backspaces apart are two edits of one group",
     "abcdef",
     {BackspaceAt(6), BackspaceAt(2), Undo()},
     {"undo 'abcdef' 6,6 -undo +redo"}},
    {"removed selection takes in the typing after it",
     "abcdef",
     {ReplaceSelection(1, 4, ""), TypeAt(1, "x"), TypeAt(2, "y"), Undo()},
     {"undo 'abcdef' 1,4 -undo +redo"}},
    {"a group of edits apart is made again whole",
     "abcdef",
     {BackspaceAt(6), BackspaceAt(2), Undo(), Redo()},
     {"undo 'abcdef' 6,6 -undo +redo", "redo 'acde' 1,1 +undo -redo"}},
    {"a removed selection and the typing after it made again whole",
     "abcdef",
     {ReplaceSelection(1, 4, ""), TypeAt(1, "x"), TypeAt(2, "y"), Undo(), Redo()},
     {"undo 'abcdef' 1,4 -undo +redo", "redo 'axyef' 3,3 +undo -redo"}},
    {"selection replaced by typing groups on as typing",
     "abcdef",
     {ReplaceSelection(1, 4, "x"), TypeAt(2, "y"), BackspaceAt(3), Undo(), Undo()},
     {"undo 'axyef' 3,3 +undo +redo", "undo 'abcdef' 1,4 -undo +redo"}},
    {"a paste is a group of its own",
     "",
     {TypeAt(0, "a"), PasteAt(1, "12"), TypeAt(3, "b"), Undo(), Undo(), Undo()},
     {"undo 'a12' 3,3 +undo +redo", "undo 'a' 1,1 +undo +redo", "undo '' 0,0 -undo +redo"}},
    {"redo to the end, then no more",
     "",
     {TypeAt(0, "ab"), BackspaceAt(2), Undo(), Undo(), Redo(), Redo(), Redo()},
     {"undo 'ab' 2,2 +undo +redo", "undo '' 0,0 -undo +redo", "redo 'ab' 2,2 +undo +redo",
      "redo 'a' 1,1 +undo -redo", "redo unavailable"}},
    {"a change after an undo drops the redo",
     "",
     {TypeAt(0, "ab"), Separate(), TypeAt(2, "cd"), Undo(), Separate(), TypeAt(2, "x"), Redo(),
      Undo(), Undo()},
     {"undo 'ab' 2,2 +undo +redo", "redo unavailable", "undo 'ab' 2,2 +undo +redo",
      "undo '' 0,0 -undo +redo"}},
    {"undo after an undo and new typing takes the typing only",
     "",
     {TypeAt(0, "ab"), Undo(), TypeAt(0, "z"), Undo()},
     {"undo '' 0,0 -undo +redo", "undo '' 0,0 -undo +redo"}},
    {"failed new group leaves the history as it was",
     "",
     {TypeAt(0, "ab"), Separate(), Failing(TypeAt(2, "cd")), Undo(), Redo()},
     {"failed 'ab'", "undo '' 0,0 -undo +redo", "redo 'ab' 2,2 +undo -redo"}},
    {"failed merge of a long backspace run keeps the run",
     kAlphabet,
     Then(Backspaces(26, 20), {Failing(BackspaceAt(6)), Undo(), Redo()}),
     {"failed 'abcdef'", "undo '" + kAlphabet + "' 26,26 -undo +redo",
      "redo 'abcdef' 6,6 +undo -redo"}},
    {"failed change after an undo keeps the redo",
     "",
     {TypeAt(0, "ab"), Separate(), TypeAt(2, "cd"), Undo(), Separate(), Failing(TypeAt(2, "x")),
      Redo()},
     {"undo 'ab' 2,2 +undo +redo", "failed 'ab'", "redo 'abcd' 4,4 +undo -redo"}},
    {"failed edit joining a group keeps the redo",
     "",
     {TypeAt(0, "ab"), BackspaceAt(2), Undo(), Failing(TypeAt(0, "x")), Redo()},
     {"undo 'ab' 2,2 +undo +redo", "failed 'ab'", "redo 'a' 1,1 +undo -redo"}},
    {"failed undo of a group of edits leaves text and history as they were",
     "abc",
     {ReplaceSelection(1, 2, "x"), TypeAt(2, "y"), Failing(Undo()), Undo(), Redo()},
     {"failed undo 'axyc' +undo -redo", "undo 'abc' 1,2 -undo +redo",
      "redo 'axyc' 3,3 +undo -redo"}},
    {"failed redo of a group of edits leaves text and history as they were",
     "abc",
     {ReplaceSelection(1, 2, "x"), TypeAt(2, "y"), Undo(), Failing(Redo()), Redo()},
     {"undo 'abc' 1,2 -undo +redo", "failed redo 'abc' -undo +redo",
      "redo 'axyc' 3,3 +undo -redo"}},
    {"the next change after a failure is recorded",
     "",
     {TypeAt(0, "ab"), Separate(), Failing(TypeAt(2, "cd")), Separate(), TypeAt(2, "ef"), Undo(),
      Undo()},
     {"failed 'ab'", "undo 'ab' 2,2 +undo +redo", "undo '' 0,0 -undo +redo"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditHistoryTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             std::string name = row.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
