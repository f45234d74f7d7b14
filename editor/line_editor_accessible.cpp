// Offsets crossing to Qt's accessibility are UTF-16 units, as Qt counts characters; the editor's
// are byte offsets into its UTF-8 text. Every answer converts at its edges with the buffer's
// toUtf16/fromUtf16 and reads only the bytes it needs: a range, or a window of kWindowBytes
// on each side of an offset for the character, word and sentence boundaries. Those boundaries
// follow the rules of QAccessibleTextInterface's default implementations (as a QLineEdit
// answers), applied to that window, so they agree wherever the answer lies inside it; a word
// or sentence longer than the window is cut at its edge. Lines end at line feeds, as
// for QLineEdit; a line is read whole when asked for, as it is the answer.
//
// Announcements: the editor sends each change of its text before the cursor and selection
// signals of that change, with the bytes it removed, so each removal is announced with its
// real text wherever it lies, and the text events come before the caret event; the announcer
// keeps no copy of the text.

#include "editor/line_editor_accessible.h"

#include "editor/line_editor.h"
#include "editor/utf8.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QTextBoundaryFinder>

namespace {

constexpr std::size_t kWindowBytes = 2048; // text read on each side of an offset
constexpr std::size_t kValueBytes = 65536; // longest text given whole as the value

int ToOffset(std::size_t units)
{
    return units > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(units);
}

QString Read(const TextBuffer& text, std::size_t from, std::size_t to)
{
    return FromUtf8(text.read(from, to));
}

// The first line feed at or after `from`, or npos.
std::size_t LineFeedFrom(const TextBuffer& text, std::size_t from)
{
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const auto [first, second] = text.pieces(from, text.size());
    if (const std::size_t at = first.find('\n'); at != std::string_view::npos) {
        return from + at;
    }
    if (const std::size_t at = second.find('\n'); at != std::string_view::npos) {
        return from + first.size() + at;
    }
    return std::string_view::npos;
}

// The last line feed at or before `last`, or npos.
std::size_t LineFeedUpTo(const TextBuffer& text, std::size_t last)
{
    if (text.empty()) {
        return std::string_view::npos;
    }
    const auto [first, second] = text.pieces(0, std::min(last + 1, text.size()));
    if (const std::size_t at = second.rfind('\n'); at != std::string_view::npos) {
        return first.size() + at;
    }
    return first.rfind('\n');
}

enum class Side { Before, At, After };

// Qt's rules for the items of a text (QAccessibleTextInterface's default textAtOffset and its
// siblings): an item runs between two boundaries that start or end a word (or sentence, or
// grapheme), and the text between two items is an item too. Qt 6.4's own versions loop for
// ever at some offsets (the end of a text that ends a word, the start of one that opens with
// a space); these stop at the text's ends instead. `offset` is within [0, text.size()].
class Items {
public:
    Items(QAccessible::TextBoundaryType type, const QString& text)
        : finder_(type == QAccessible::WordBoundary       ? QTextBoundaryFinder::Word
                  : type == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence
                                                          : QTextBoundaryFinder::Grapheme,
                  text),
          size_(static_cast<int>(text.size()))
    {
    }

    // [start, end) of the item before, at or after `offset`; start == end == -1 for none.
    std::pair<int, int> Find(Side side, int offset)
    {
        finder_.setPosition(offset);
        if (side == Side::After) {
            const int start = Next();
            const int end = Next();
            return start == end ? std::pair{-1, -1} : std::pair{start, end};
        }
        const int here = Back(true);
        if (side == Side::Before) {
            const int start = Back(false);
            return start == here ? std::pair{-1, -1} : std::pair{start, here};
        }
        finder_.setPosition(here);
        return {here, here == size_ ? here : Next()};
    }

private:
    bool Marks() const
    {
        return (finder_.boundaryReasons() &
                (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
    }
    // The nearest marking boundary at (when `inclusive`) or before the position, or 0.
    int Back(bool inclusive)
    {
        if (inclusive && Marks()) {
            return static_cast<int>(finder_.position());
        }
        while (true) {
            const qsizetype previous = finder_.toPreviousBoundary();
            if (previous <= 0) {
                return 0;
            }
            if (Marks()) {
                return static_cast<int>(previous);
            }
        }
    }
    // The nearest marking boundary after the position, or the end.
    int Next()
    {
        while (true) {
            const qsizetype next = finder_.toNextBoundary();
            if (next < 0 || next >= size_) {
                return size_;
            }
            if (Marks()) {
                return static_cast<int>(next);
            }
        }
    }

    QTextBoundaryFinder finder_;
    int size_;
};

class LineEditorAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit LineEditorAccessible(LineEditor* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // The value of a long text is read through the text interface, in ranges.
        if (t == QAccessible::Value) {
            return buffer().size() <= kValueBytes ? Read(buffer(), 0, buffer().size()) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value) {
            editor()->setText(ToUtf8(text));
        } else {
            QAccessibleWidget::setText(t, text);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // Text interface.

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && editor()->hasSelectedText()) {
            *startOffset = Units(editor()->selectionStart());
            *endOffset = Units(editor()->selectionEnd());
        }
    }

    int selectionCount() const override { return editor()->hasSelectedText() ? 1 : 0; }

    // The editor has one selection; adding one replaces it.
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0) {
            editor()->deselect();
        }
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0) {
            editor()->setSelection(Byte(startOffset), Byte(endOffset));
        }
    }

    int cursorPosition() const override { return Units(editor()->cursorPosition()); }

    void setCursorPosition(int position) override { editor()->setCursorPosition(Byte(position)); }

    QString text(int startOffset, int endOffset) const override
    {
        const std::size_t from = Byte(startOffset);
        const std::size_t to = Byte(endOffset);
        return from < to ? Read(buffer(), from, to) : QString();
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override
    {
        return Boundary(Side::Before, offset, boundaryType, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override
    {
        return Boundary(Side::After, offset, boundaryType, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        return Boundary(Side::At, offset, boundaryType, startOffset, endOffset);
    }

    int characterCount() const override { return ToOffset(buffer().utf16Size()); }

    // In screen coordinates; empty for a character out of view.
    QRect characterRect(int offset) const override
    {
        QRect rect = editor()->characterRect(Byte(offset));
        if (!rect.isEmpty()) {
            rect.moveTopLeft(editor()->mapToGlobal(rect.topLeft()));
        }
        return rect;
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        return Units(editor()->positionAt(editor()->mapFromGlobal(point)));
    }

    // As a QLineEdit does: the cursor goes to the end and back to the start, which scrolls
    // both into view where they fit.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        editor()->setCursorPosition(Byte(endIndex));
        editor()->setCursorPosition(Byte(startIndex));
    }

    // Plain text but for the marks: a run inside one reports the background it is drawn
    // with, as a rich text field reports its colours (Qt's AT-SPI bridge passes it on as
    // bg-color); runs outside every mark have no attributes. Cost: the number of marks, and
    // the offsets' conversions.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const std::size_t byte = Byte(offset);
        std::size_t begin = 0;
        std::size_t end = buffer().size();
        const TextMark* top = nullptr; // the mark drawn on top at `byte`
        for (const TextMark& mark : editor()->marks()) {
            if (mark.begin == mark.end) {
                continue;
            }
            if (mark.end <= byte) {
                begin = std::max(begin, mark.end);
            } else if (mark.begin > byte) {
                end = std::min(end, mark.begin);
            } else {
                begin = std::max(begin, mark.begin);
                end = std::min(end, mark.end);
                if (top == nullptr || mark.role == TextMarkRole::Place) {
                    top = &mark;
                }
            }
        }
        *startOffset = Units(begin);
        *endOffset = Units(end);
        if (top == nullptr) {
            return {};
        }
        const QColor color = MarkBackground(editor()->palette(), top->role);
        return QString("background-color:rgb(%1,%2,%3);")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue());
    }

    // Editable text interface: each as the user's own edit, undoable.

    void deleteText(int startOffset, int endOffset) override
    {
        const std::size_t from = Byte(startOffset);
        const std::size_t to = Byte(endOffset);
        if (from < to) {
            editor()->setSelection(from, to);
            editor()->del();
        }
    }

    void insertText(int offset, const QString& text) override
    {
        editor()->setCursorPosition(Byte(offset));
        editor()->insert(text);
    }

    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const std::size_t from = Byte(startOffset);
        const std::size_t to = std::max(from, Byte(endOffset));
        editor()->setSelection(from, to);
        editor()->insert(text);
    }

private:
    LineEditor* editor() const { return static_cast<LineEditor*>(widget()); }
    const TextBuffer& buffer() const { return editor()->buffer(); }

    int Units(std::size_t byte) const { return ToOffset(buffer().toUtf16(byte)); }
    // The character boundary at or before the UTF-16 `offset`, within the text.
    std::size_t Byte(int offset) const
    {
        return offset <= 0 ? 0 : buffer().fromUtf16(static_cast<std::size_t>(offset));
    }

    QString Boundary(Side side, int offset, QAccessible::TextBoundaryType type, int* startOffset,
                     int* endOffset) const
    {
        *startOffset = *endOffset = -1;
        const TextBuffer& text = buffer();
        const int count = characterCount();
        if (offset == -1) {
            offset = count;
        }
        // The ranges in which Qt's rules give an answer at all.
        const bool answers = side == Side::Before ? offset > 0 && offset <= count
                             : side == Side::At
                                 ? offset >= 0 && offset <= count &&
                                       !(offset == count && type == QAccessible::CharBoundary)
                                 : offset >= 0 && offset < count;
        if (text.empty() || !answers) {
            return {};
        }
        switch (type) {
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary:
            return Line(side, Byte(offset), startOffset, endOffset);
        case QAccessible::NoBoundary:
            if (side == Side::At) {
                *startOffset = 0;
                *endOffset = count;
                return Read(text, 0, text.size());
            }
            return {};
        case QAccessible::CharBoundary:
        case QAccessible::WordBoundary:
        case QAccessible::SentenceBoundary:
            break;
        }
        const std::size_t at = Byte(offset);
        const std::size_t from = at > kWindowBytes ? text.snapBack(at - kWindowBytes) : 0;
        const std::size_t to = text.snapForward(at + kWindowBytes);
        const int shift = Units(from);
        const QString window = Read(text, from, to);
        Items items(type, window);
        const auto [start, end] = items.Find(side, offset - shift);
        if (start < 0) {
            return {};
        }
        *startOffset = start + shift;
        *endOffset = end + shift;
        return window.mid(start, end - start);
    }

    // The line before, at or after the byte offset `at`, a line ending after its line feed.
    QString Line(Side side, std::size_t at, int* startOffset, int* endOffset) const
    {
        const TextBuffer& text = buffer();
        const std::size_t length = text.size();
        constexpr std::size_t npos = std::string_view::npos;
        if (side == Side::After) {
            const std::size_t feed = LineFeedFrom(text, std::min(at, length - 1));
            if (feed == npos) {
                return {}; // nothing comes after the last line
            }
            at = feed + 1;
        } else if (side == Side::Before) {
            const std::size_t feed = LineFeedUpTo(text, at > 0 ? at - 1 : 0);
            if (feed == npos) {
                return {}; // nothing comes before the first line
            }
            at = feed;
        }
        std::size_t start = 0;
        if (at > 0) {
            const std::size_t feed = LineFeedUpTo(text, at - 1);
            start = feed == npos ? 0 : feed + 1;
        }
        const std::size_t feed = LineFeedFrom(text, std::min(at, length - 1));
        const std::size_t end = feed == npos ? length : feed + 1;
        *startOffset = Units(start);
        *endOffset = Units(end);
        return Read(text, start, end);
    }
};

QAccessibleInterface* CreateAccessible(const QString& /*key*/, QObject* object)
{
    if (auto* editor = qobject_cast<LineEditor*>(object)) {
        return new LineEditorAccessible(editor);
    }
    return nullptr;
}

// Tells a listening assistive technology what the editor did, as it does it: the editor sends
// each change of its text first, with the bytes it removed, and its cursor and selection after
// it, which is the order assistive technologies expect. Nothing is kept between changes.
class Announcer : public QObject {
public:
    explicit Announcer(LineEditor& editor) : QObject(&editor), editor_(editor)
    {
        connect(&editor, &LineEditor::textChanged, this,
                [this](std::size_t position, std::string_view removed, std::size_t added) {
                    Guarded([&] { TextChanged(position, removed, added); });
                });
        connect(&editor, &LineEditor::cursorPositionChanged, this,
                [this] { Guarded([this] { AnnounceCursor(); }); });
        connect(&editor, &LineEditor::selectionChanged, this,
                [this] { Guarded([this] { AnnounceSelection(); }); });
    }

private:
    const TextBuffer& Text() const { return editor_.buffer(); }

    // An announcement that cannot get memory is dropped: the editor goes on as if nobody
    // listened. Nothing is announced while nobody listens.
    template <typename Action>
    void Guarded(const Action& action)
    {
        if (!QAccessible::isActive()) {
            return;
        }
        try {
            action();
        } catch (const std::bad_alloc&) {
        }
    }

    void TextChanged(std::size_t position, std::string_view removed, std::size_t added)
    {
        const TextBuffer& text = Text();
        const int at = ToOffset(text.toUtf16(position));
        if (!removed.empty()) {
            QAccessibleTextRemoveEvent event(&editor_, at, FromUtf8(removed));
            QAccessible::updateAccessibility(&event);
        }
        if (added > 0) {
            QAccessibleTextInsertEvent event(&editor_, at, Read(text, position, position + added));
            QAccessible::updateAccessibility(&event);
        }
    }

    void AnnounceCursor()
    {
        QAccessibleTextCursorEvent event(&editor_,
                                         ToOffset(Text().toUtf16(editor_.cursorPosition())));
        QAccessible::updateAccessibility(&event);
    }

    void AnnounceSelection()
    {
        QAccessibleTextSelectionEvent event(&editor_,
                                            ToOffset(Text().toUtf16(editor_.selectionStart())),
                                            ToOffset(Text().toUtf16(editor_.selectionEnd())));
        event.setCursorPosition(ToOffset(Text().toUtf16(editor_.cursorPosition())));
        QAccessible::updateAccessibility(&event);
    }

    LineEditor& editor_;
};

} // namespace

void EnableLineEditorAccessibility(LineEditor& editor)
{
    static const bool installed = (QAccessible::installFactory(CreateAccessible), true);
    static_cast<void>(installed);
    new Announcer(editor);
}
