// The line editor when an edit cannot get memory, with nothing of the form layer: this
// executable replaces the global operator new (support/failing_allocations.h), so that every
// allocation from a size on fails while armed. An edit of a 1 MB text needs blocks of that size;
// the small allocations of the edit's bookkeeping still succeed. A fake memory relief stands
// where the program gives cached memory back: it either lets allocations succeed again or frees
// nothing.

#include "editor/line_editor.h"
#include "support/failing_allocations.h"

#include <cstddef>
#include <string>

#include <QApplication>
#include <QClipboard>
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

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Relief)

class LineEditorMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { LineEditor::setMemoryRelief({}); }
    void editWithoutMemory_data();
    void editWithoutMemory();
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

QTEST_MAIN(LineEditorMemoryTest)
#include "line_editor_memory_test.moc"
