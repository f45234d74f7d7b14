// The window's layout, at 96 pixels per inch, and its one event.
//
// A click runs one request and shows its line; then it marks where the answer is in the two
// fields, says it in Edit3's hint and draws it there. Where the trees differ, the marks, the
// drawing and the hint's last part are those of the list of every difference, one entry at a
// time, which F8 and Shift+F8 in Edit3 step through (window/difference_list.h). An edit of
// either field takes the drawing and the list away with that field's marks; the sentence stays.
// An error leaves the handler uncaught, for the application's report to show; the follow-up
// queued before the request marks its token once the report is dismissed, and Edit3's hint
// then says that the request ended so, and where.
//
// A request keeps the big blocks it freed for the next one, which then runs on pages it already
// has; a second after the last click they go back to the system, so that an idle window holds
// little more than the texts of its fields. When memory runs out (in a request or in an edit of
// a field) the error report gives them back at once.
//
// A bad token may hold NUL bytes, so the report reads the conversion error's whole message
// rather than what().

#include "window/form1.h"

#include "explain/where.h"
#include "forms/busy_cursor.h"
#include "forms/error_report.h"
#include "picture/tree_picture.h"
#include "tree/blocks.h"
#include "tree/comparison.h"
#include "tree/tree.h"
#include "window/sentence.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A request's time grows with the bytes of its two texts: about 2.3 ns a byte on the
// development machine (a click on two texts of 11 MB takes 47 ms), up to twice that for the
// first request of a process, more on slower machines. From 20 MB together it takes 50 ms
// there and 100 ms on a machine half as fast, and the wait cursor stands while it runs;
// below that it would only flicker.
constexpr std::size_t kLongRequestBytes = 20'000'000;

std::string_view WholeMessage(const std::exception& error)
{
    if (const auto* conversion = dynamic_cast<const ConversionError*>(&error)) {
        return conversion->Message();
    }
    return error.what();
}

std::vector<TextMark> FieldMarks(const std::vector<Mark>& marks)
{
    std::vector<TextMark> shown;
    shown.reserve(marks.size());
    for (const Mark& mark : marks) {
        shown.push_back(
            {mark.span.begin, mark.span.end,
             mark.role == MarkRole::Place ? TextMarkRole::Place : TextMarkRole::Context});
    }
    return shown;
}

// The result field's hint after an answer: the sentence, and where the fields hold marks, the
// keys that go from mark to mark, and where there is a list of differences, the keys that step
// through it.
std::string HintOf(const std::string& sentence, bool marked, bool listed = false)
{
    std::string hint = marked ? sentence + '\n' + MarkKeysSentence() : sentence;
    return listed ? hint + '\n' + DifferenceKeysSentence() : hint;
}

// The token of a located error, in the field `text` names (1 or 2); no marks elsewhere, nor
// for an error that names no place (out of memory). The result's hint says that the request
// ended so, and where; the result itself stays.
void MarkError(const std::exception& error, TEdit& first, TEdit& second, TEdit& result)
{
    int text = 0;
    TextSpan span;
    if (const auto* conversion = dynamic_cast<const ConversionError*>(&error)) {
        text = conversion->text();
        span = conversion->span();
    } else if (const auto* range = dynamic_cast<const RangeError*>(&error)) {
        text = range->text();
        span = range->span();
    }
    const std::vector<TextMark> marked{{span.begin, span.end, TextMarkRole::Place}};
    first.SetMarks(text == 1 ? marked : std::vector<TextMark>{});
    second.SetMarks(text == 2 ? marked : std::vector<TextMark>{});
    std::string spare;
    const std::string_view source =
        text == 0 ? std::string_view() : (text == 1 ? first : second).TextView(spare);
    const std::string sentence = ErrorSentence(text, source, span.begin, !result.Text().empty());
    result.SetHint(sentence);
    result.SetAccessibleDescription(sentence);
}

} // namespace

TForm1::TForm1() : TForm("Form1")
{
    SetMemoryRelief(ReleaseCachedBlocks);
    SetErrorMessageReader(WholeMessage);
    SetCaption("Porovnání stromů");
    SetBounds(425, 124, 427, 106);
    // Where the first family is missing, the next ones keep the captions about as narrow.
    SetFont({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans"},
            11);

    Label1.SetBounds(8, 16, 40, 13);
    Label1.SetCaption("1. strom:");
    Label2.SetBounds(8, 40, 40, 13);
    Label2.SetCaption("2. strom:");
    Label1.SetFocusControl(Edit1);
    Label2.SetFocusControl(Edit2);
    Edit1.SetBounds(56, 12, 121, 21);
    Edit2.SetBounds(56, 36, 121, 21);
    Edit1.OnChange = [this](TControl& sender) { FieldChange(sender); };
    Edit2.OnChange = [this](TControl& sender) { FieldChange(sender); };
    Button1.SetBounds(192, 24, 75, 25);
    Button1.SetCaption("Porovnej");
    Button1.OnClick = [this](TControl& sender) { Button1Click(sender); };
    Edit3.SetBounds(288, 26, 121, 21);
    Edit3.SetAccessibleName("Výsledek porovnání");
    Edit3.OnStep = [this](TControl& sender, bool forward) { Edit3Step(sender, forward); };
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this](TTimer& sender) { Timer1Timer(sender); };
}

void TForm1::Button1Click(TControl& /*sender*/)
{
    // Started before the request too, so that the wait runs also when an error leaves it.
    Timer1.Start();
    // The previous answer's picture and list go first, so that an error leaves none.
    Edit3.SetHintPicture(nullptr);
    differences_.Clear();
    // Read in place: the fields do not change while the request runs.
    std::string firstCopy;
    std::string secondCopy;
    const std::string_view first = Edit1.TextView(firstCopy);
    const std::string_view second = Edit2.TextView(secondCopy);
    const BusyCursor busy(first.size() + second.size() >= kLongRequestBytes);
    // An error leaves this handler for the report; the bad token is marked once it is gone.
    AfterErrorReport(
        [this](const std::exception& error) { MarkError(error, Edit1, Edit2, Edit3); });
    Answer answer = RunComparisonWithPlaces(first, second);
    // From its start, as the platform's edit shows a new text: the verdict that opens the line
    // stays in view however long the labels after it.
    Edit3.SetText(answer.line);
    Edit3.SetSelStart(0);
    Timer1.Start();
    answerSentence_ = AnswerSentence(answer.places, first, second);
    differences_.Reset(std::move(answer.differences));
    if (!differences_.Empty()) {
        ShowDifference(first, second);
        return;
    }
    Edit1.SetMarks(FieldMarks(answer.places.firstMarks));
    Edit2.SetMarks(FieldMarks(answer.places.secondMarks));
    Edit3.SetHint(HintOf(answerSentence_,
                         !answer.places.firstMarks.empty() || !answer.places.secondMarks.empty()));
    Edit3.SetHintPicture(AnswerPicture(answer.places.excerpt, first, second));
    Edit3.SetAccessibleDescription(answerSentence_);
}

void TForm1::FieldChange(TControl& /*sender*/)
{
    Edit3.SetHintPicture(nullptr);
    differences_.Clear();
}

void TForm1::Edit3Step(TControl& /*sender*/, bool forward)
{
    if (differences_.Empty()) {
        return;
    }
    differences_.Step(forward);
    std::string firstCopy;
    std::string secondCopy;
    ShowDifference(Edit1.TextView(firstCopy), Edit2.TextView(secondCopy));
}

void TForm1::ShowDifference(std::string_view first, std::string_view second)
{
    Edit1.SetMarks(differences_.Marks(1, first));
    Edit2.SetMarks(differences_.Marks(2, second));
    const std::string sentence =
        answerSentence_ + ' ' +
        DifferencesSentence(differences_.All(), differences_.CurrentIndex(), first, second);
    Edit3.SetHint(HintOf(sentence, true, true));
    const AnswerExcerpt* excerpt = differences_.CurrentExcerpt();
    Edit3.SetHintPicture(excerpt != nullptr ? AnswerPicture(*excerpt, first, second) : nullptr);
    Edit3.SetAccessibleDescription(sentence);
}

void TForm1::Timer1Timer(TTimer& /*sender*/)
{
    ReleaseCachedBlocks();
}
