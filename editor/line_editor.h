#pragma once

// A single-line text editor whose cost does not grow with the length of its text: the text
// lives in a gap buffer (editor/text_buffer.h), and painting shapes only the characters in
// view. It behaves as a QLineEdit does on this platform (keys, mouse, clipboard, undo, input
// methods, context menu) and looks like one. Its names follow Qt's, as QLineEdit's do, but
// positions are byte offsets into the UTF-8 text, always on character boundaries.
//
// A change that cannot get memory asks the memory relief (setMemoryRelief) once and tries once
// more; when that fails too it leaves the editor as it was and emits outOfMemory().

#include "editor/text_buffer.h"
#include "editor/text_mark.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

class QMenu;
class QStyleOptionFrame;

class LineEditor : public QWidget {
    Q_OBJECT

public:
    explicit LineEditor(QWidget* parent = nullptr);
    ~LineEditor() override;

    // Sets, for every editor of the process, what is called once when an edit cannot get
    // memory (to give back memory held elsewhere); the edit is then tried once more. Empty by
    // default: the edit fails at once. Called on the editors' thread only.
    static void setMemoryRelief(std::function<void()> relief);

    // How many times the editors of the process have laid out text (shaped a slice with
    // QTextLayout) so far: for benchmarks and tests of the view's cost.
    static std::size_t layoutsMade();

    // The text, read only; for readers that want a range without a copy of the whole.
    const TextBuffer& buffer() const;

    // The whole text as UTF-8: one copy of its bytes.
    std::string text() const;
    // Replaces the whole text (invalid UTF-8 becomes U+FFFD), as QLineEdit::setText does:
    // the selection and the undo history are cleared and the cursor goes to the end.
    void setText(std::string_view utf8);

    std::size_t cursorPosition() const;
    // Moves the cursor (to the character boundary at or before `position`) and drops the
    // selection.
    void setCursorPosition(std::size_t position);

    bool hasSelectedText() const;
    // The selection's ends, start <= end; both equal the cursor when nothing is selected.
    std::size_t selectionStart() const;
    std::size_t selectionEnd() const;
    std::string selectedText() const;
    // Selects from `anchor` to `cursor`; the cursor ends at `cursor`.
    void setSelection(std::size_t anchor, std::size_t cursor);

    // Replaces all marks (each snapped outwards to character boundaries and into the text) and
    // repaints. Any change of the text clears them: typing, paste, cut, undo, redo, setText, clear.
    // A paint draws only the marks in view: their tints under the selection, their lines
    // (editor/text_mark.h) over it. While marks are held, the focus coming in by Tab or Backtab
    // leaves cursor and view where they are instead of selecting all. F8 moves the cursor to the
    // start of the next mark in text order and Shift+F8 to the previous one's (from the last round
    // to the first and back), dropping the selection; without marks both keys are left to the
    // parent. Cost: the number of marks.
    void setMarks(std::vector<TextMark> marks);
    const std::vector<TextMark>& marks() const;

    bool isUndoAvailable() const;
    bool isRedoAvailable() const;

    // The rectangle of the character that starts at `position`, in widget coordinates; empty
    // when it is out of view. For input methods and accessibility.
    QRect characterRect(std::size_t position) const;
    // The position nearest to `point` in widget coordinates.
    std::size_t positionAt(QPoint point) const;

    // The context menu as QLineEdit's: Undo, Redo, Cut, Copy, Paste, Delete, Select All, with
    // their shortcuts; the caller owns it (its parent is this editor).
    QMenu* createStandardContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Each as the user's own action: undoable, replacing the selection where there is one.
    void insert(const QString& text);
    void insertUtf8(std::string_view utf8);
    void backspace();
    void del();
    void selectAll();
    void deselect();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    void clear();

signals:
    // The bytes `removed` at [position, position + removed.size()) were replaced by `added`
    // bytes, now at [position, position + added). Sent first, before the cursor and selection
    // signals of the same change; `removed` is valid during the signal only.
    void textChanged(std::size_t position, std::string_view removed, std::size_t added);
    void cursorPositionChanged(std::size_t oldPosition, std::size_t newPosition);
    void selectionChanged();
    // An edit, a paste, an undo or a copy could not get memory, even after the memory relief;
    // the text, cursor, selection and history are as they were before it.
    void outOfMemory();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The frame as QLineEdit describes it to the style.
    void initStyleOption(QStyleOptionFrame* option) const;

private:
    // Everything else lives behind the pointer (editor/line_editor_state.h).
    struct State;
    std::unique_ptr<State> d_;
};
