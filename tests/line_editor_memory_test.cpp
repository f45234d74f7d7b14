// The line editor when an edit cannot get memory, with nothing of the form layer: this
// executable replaces the global operator new (support/failing_allocations.h), so that every
// allocation from a size on fails while armed. An edit of a 1 MB text needs blocks of that size;
// the small allocations of the edit's bookkeeping still succeed. A fake memory relief stands
// where the program gives cached memory back: it either lets allocations succeed again or frees
// nothing. Then each kind of edit has every one of its allocations made to fail in turn
// (support/allocation_walk.h), on a text of a few kilobytes with marks and an undo history.

#include "editor/line_editor.h"
#include "support/allocation_walk.h"
#include "support/failing_allocations.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr std::size_t kFailFrom = 256 * 1024;

const std::string& Big()
{
    static const std::string text(1024 * 1024, '7');
    return text;
}

enum class Edit { Typing, Paste, SetText, Undo, Redo };
enum class Relief { None, FreesMemory, FreesNothing };

// Puts `editor` where `edit` needs a block of about Big()'s size, and returns the text that
// `edit` makes.
std::string Prepare(LineEditor& editor, Edit edit)
{
    switch (edit) {
    case Edit::Typing:
        editor.setText(Big());
        return Big() + std::string(100, 'x');
    case Edit::Paste:
        editor.setText(Big());
        QGuiApplication::clipboard()->setText(QString(100, 'y'));
        return Big() + std::string(100, 'y');
    case Edit::SetText:
        editor.setText("5 0");
        return Big();
    case Edit::Undo:
        editor.setText(Big());
        editor.selectAll();
        editor.del();
        return Big();
    case Edit::Redo:
        editor.setText("");
        editor.insertUtf8(Big());
        editor.undo();
        return Big();
    }
    return {};
}

void Apply(LineEditor& editor, Edit edit)
{
    switch (edit) {
    case Edit::Typing:
        editor.insert(QString(100, 'x'));
        break;
    case Edit::Paste:
        editor.paste();
        break;
    case Edit::SetText:
        editor.setText(Big());
        break;
    case Edit::Undo:
        editor.undo();
        break;
    case Edit::Redo:
        editor.redo();
        break;
    }
}

int reliefCalls = 0;

// What an edit may change, and what a failed one must leave as it was.
struct EditorState {
    std::string text;
    std::size_t cursor = 0;
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
    std::vector<std::tuple<std::size_t, std::size_t, TextMarkRole>> marks;
    bool undo = false;
    bool redo = false;

    friend bool operator==(const EditorState&, const EditorState&) = default;
};

EditorState StateOf(const LineEditor& editor)
{
    EditorState state{editor.text(),
                      editor.cursorPosition(),
                      editor.selectionStart(),
                      editor.selectionEnd(),
                      {},
                      editor.isUndoAvailable(),
                      editor.isRedoAvailable()};
    for (const TextMark& mark : editor.marks()) {
        state.marks.emplace_back(mark.begin, mark.end, mark.role);
    }
    return state;
}

// The states that undo meets down to the oldest step, then redo up to the newest: the whole
// history as it can be walked. Leaves the editor at the newest step.
std::vector<EditorState> HistoryWalk(LineEditor& editor)
{
    std::vector<EditorState> walk{StateOf(editor)};
    while (editor.isUndoAvailable()) {
        editor.undo();
        walk.push_back(StateOf(editor));
    }
    while (editor.isRedoAvailable()) {
        editor.redo();
        walk.push_back(StateOf(editor));
    }
    return walk;
}

QString Describe(const EditorState& state)
{
    return QString("%1 bytes, cursor %2, selection %3-%4, %5 marks, undo %6, redo %7")
        .arg(state.text.size())
        .arg(state.cursor)
        .arg(state.selectionStart)
        .arg(state.selectionEnd)
        .arg(state.marks.size())
        .arg(state.undo)
        .arg(state.redo);
}

// About 3 kB of numbers, with two-byte letters among them.
const std::string& FewKilobytes()
{
    static const std::string text = [] {
        std::string made;
        for (int number = 0; number < 700; ++number) {
            made += std::to_string(number) + (number % 97 == 0 ? " žluť " : " ");
        }
        return made;
    }();
    return text;
}

// The text with an undo history of three steps (a typed number, two characters taken back, a
// selection typed over, each side longer than a string keeps without allocating) and two marks,
// the cursor inside it.
void PrepareHistory(LineEditor& editor)
{
    editor.setText(FewKilobytes());
    editor.setCursorPosition(100);
    editor.insert("12 ");
    editor.setCursorPosition(2000);
    editor.backspace();
    editor.backspace();
    editor.setSelection(2500, 2600);
    editor.insert("40 41 42 43 44 45 46 47 48 49 50 51 52 ");
    editor.setMarks({{10, 20, TextMarkRole::Place}, {400, 412, TextMarkRole::Context}});
    editor.setCursorPosition(1500);
}

// The editor with its handler of events in reach, so that a walk can call it as the event's
// delivery would, and count only what the editor allocates: the delivery itself is Qt's, which
// allocates before any handler runs.
class WalkedEditor : public LineEditor {
public:
    using LineEditor::event;
};

// One kind of edit: what it needs set up beyond the history, and the edit itself. An edit's
// own arguments (keys, events, texts) are made beforehand, so that only what the editor
// allocates is walked.
struct WalkedEdit {
    std::function<void(WalkedEditor&)> prepare;
    std::function<void(WalkedEditor&)> edit;
};

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Relief)
Q_DECLARE_METATYPE(WalkedEdit)
Q_DECLARE_METATYPE(Failing)

class LineEditorMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { LineEditor::setMemoryRelief({}); }
    void editWithoutMemory_data();
    void editWithoutMemory();
    void everyAllocationOfAnEdit_data();
    void everyAllocationOfAnEdit();
};

void LineEditorMemoryTest::editWithoutMemory_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Relief>("relief");
    const std::pair<const char*, Edit> edits[] = {{"typing", Edit::Typing},
                                                  {"paste", Edit::Paste},
                                                  {"set text", Edit::SetText},
                                                  {"undo", Edit::Undo},
                                                  {"redo", Edit::Redo}};
    const std::pair<const char*, Relief> reliefs[] = {
        {"without a relief", Relief::None},
        {"with a relief that frees memory", Relief::FreesMemory},
        {"with a relief that frees nothing", Relief::FreesNothing}};
    for (const auto& [editName, edit] : edits) {
        for (const auto& [reliefName, relief] : reliefs) {
            QTest::newRow(qPrintable(QString("%1 %2").arg(editName, reliefName))) << edit << relief;
        }
    }
}

void LineEditorMemoryTest::editWithoutMemory()
{
    QFETCH(Edit, edit);
    QFETCH(Relief, relief);
    reliefCalls = 0;
    if (relief != Relief::None) {
        LineEditor::setMemoryRelief([relief] {
            ++reliefCalls;
            if (relief == Relief::FreesMemory) {
                FailingAllocations::Disarm();
            }
        });
    }
    LineEditor editor;
    const std::string after = Prepare(editor, edit);
    const std::string before = editor.text();
    const std::size_t cursor = editor.cursorPosition();
    const bool undo = editor.isUndoAvailable();
    const bool redo = editor.isRedoAvailable();
    QSignalSpy outOfMemory(&editor, &LineEditor::outOfMemory);
    QSignalSpy textChanged(&editor, &LineEditor::textChanged);
    {
        const FailingAllocations failing(kFailFrom);
        Apply(editor, edit);
    }
    QCOMPARE(reliefCalls, relief == Relief::None ? 0 : 1);
    if (relief == Relief::FreesMemory) {
        QCOMPARE(editor.text(), after);
        QCOMPARE(outOfMemory.count(), 0);
        QCOMPARE(textChanged.count(), 1);
        return;
    }
    QCOMPARE(editor.text(), before);
    QCOMPARE(editor.cursorPosition(), cursor);
    QCOMPARE(editor.isUndoAvailable(), undo);
    QCOMPARE(editor.isRedoAvailable(), redo);
    QCOMPARE(outOfMemory.count(), 1);
    QCOMPARE(textChanged.count(), 0);
    // With memory back, the same edit works.
    Apply(editor, edit);
    QCOMPARE(editor.text(), after);
    QCOMPARE(outOfMemory.count(), 1);
}

void LineEditorMemoryTest::everyAllocationOfAnEdit_data()
{
    QTest::addColumn<WalkedEdit>("walked");
    QTest::addColumn<Failing>("failing");
    const auto none = [](WalkedEditor&) {};
    // Made once, outside the walk: the events and texts an edit is given.
    static QKeyEvent typed(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    static QKeyEvent deleteKey(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    static QKeyEvent backspaceKey(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    static QInputMethodEvent committed;
    committed.setCommitString("42 ");
    static const std::string replacement(2000, '7');
    static std::vector<TextMark> marks;
    const std::pair<const char*, WalkedEdit> edits[] = {
        {"typing a key", {none, [](WalkedEditor& e) { e.event(&typed); }}},
        {"paste",
         {[](WalkedEditor&) { QGuiApplication::clipboard()->setText("3 0 4 0"); },
          [](WalkedEditor& e) { e.paste(); }}},
        {"cut",
         {[](WalkedEditor& e) { e.setSelection(1000, 1100); }, [](WalkedEditor& e) { e.cut(); }}},
        {"Delete", {none, [](WalkedEditor& e) { e.event(&deleteKey); }}},
        {"Backspace", {none, [](WalkedEditor& e) { e.event(&backspaceKey); }}},
        {"Delete on a selection",
         {[](WalkedEditor& e) { e.setSelection(1000, 1100); },
          [](WalkedEditor& e) { e.event(&deleteKey); }}},
        {"undo", {none, [](WalkedEditor& e) { e.undo(); }}},
        {"redo", {[](WalkedEditor& e) { e.undo(); }, [](WalkedEditor& e) { e.redo(); }}},
        {"setText", {none, [](WalkedEditor& e) { e.setText(replacement); }}},
        {"setting marks",
         {[](WalkedEditor&) {
              marks = {{0, 5, TextMarkRole::Place}, {1200, 1300, TextMarkRole::Context}};
          },
          [](WalkedEditor& e) { e.setMarks(std::move(marks)); }}},
        {"an input method's commit", {none, [](WalkedEditor& e) { e.event(&committed); }}},
    };
    for (const auto& [name, walked] : edits) {
        QTest::addRow("%s, one allocation failing", name) << walked << Failing::Once;
        QTest::addRow("%s, failing from then on", name) << walked << Failing::FromThenOn;
    }
}

// After each failure the editor is as it was, byte for byte, and its history walks the same
// states; the same edit made again then works. A failure that the edit got over instead leaves
// it made whole.
void LineEditorMemoryTest::everyAllocationOfAnEdit()
{
    QFETCH(WalkedEdit, walked);
    QFETCH(Failing, failing);
    const auto prepared = [&] {
        auto editor = std::make_unique<WalkedEditor>();
        PrepareHistory(*editor);
        walked.prepare(*editor);
        return editor;
    };
    auto reference = prepared();
    const EditorState before = StateOf(*reference);
    const std::vector<EditorState> walkBefore = HistoryWalk(*reference);
    reference = prepared();
    walked.edit(*reference);
    const EditorState after = StateOf(*reference);
    const std::vector<EditorState> walkAfter = HistoryWalk(*reference);
    QVERIFY(after != before);

    std::unique_ptr<WalkedEditor> editor;
    int outOfMemory = 0;
    bool escaped = false; // std::bad_alloc came out of the edit
    int failures = 0;
    int gotOver = 0;
    const std::size_t allocations = WalkAllocations(
        failing,
        [&] {
            editor = prepared();
            outOfMemory = 0;
            escaped = false;
            QObject::connect(editor.get(), &LineEditor::outOfMemory, [&] { ++outOfMemory; });
        },
        [&] {
            try {
                walked.edit(*editor);
            } catch (const std::bad_alloc&) {
                escaped = true;
            }
        },
        [&] {
            if (QTest::currentTestFailed()) {
                return; // the first failure tells
            }
            ++failures;
            const EditorState now = StateOf(*editor);
            const QByteArray where =
                QString("allocation %1 failing: %2").arg(failures).arg(Describe(now)).toUtf8();
            QVERIFY2(!escaped, ("std::bad_alloc left the edit, " + where).constData());
            if (outOfMemory == 0) {
                ++gotOver;
                QVERIFY2(now == after, where.constData());
                QVERIFY2(HistoryWalk(*editor) == walkAfter, where.constData());
                return;
            }
            QVERIFY2(outOfMemory == 1, where.constData());
            QVERIFY2(now == before, where.constData());
            walked.edit(*editor);
            QVERIFY2(StateOf(*editor) == after, where.constData());
            QVERIFY2(HistoryWalk(*editor) == walkAfter, where.constData());
        });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(StateOf(*editor), after);
    QCOMPARE(outOfMemory, 0);
    qInfo("%zu allocations walked, %d of whose failures the edit got over", allocations, gotOver);
}

QTEST_MAIN(LineEditorMemoryTest)
#include "line_editor_memory_test.moc"
