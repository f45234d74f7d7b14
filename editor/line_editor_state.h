#pragma once

// What the line editor's files share, split by owner: the model (text, history, cursor,
// anchor, preedit, marks), the view (its anchor, scroll and layout) and the input (timers,
// mouse, the offered selection), with the helpers over them. Private to editor/line_editor*.cpp.
//
// The view: `view.anchor` is the first byte laid out, and `hscroll` the pixels of the text
// from there that lie left of the visible line. Nothing before the anchor is ever measured.
//
// Invariant: the view's anchor is a character boundary within the text; at every paint the
// cursor is in view, placed by QLineEdit's own scrolling rules (scrollDirty says they must
// run). A text of up to kWholeBytes is laid out whole (anchor 0, hscroll in whole pixels as
// QLineEdit keeps it); a longer one only from the anchor, which follows the view so that
// hscroll stays below kMaxScroll. A cursor that leaves the laid-out slice (End, Home, a paste,
// a click after scrolling) re-anchors the view around itself. A cursor at the start of a mark
// shows as much of the mark as fits to its right.

#include "editor/edit_history.h"
#include "editor/line_editor.h"
#include "editor/text_buffer.h"
#include "editor/text_units.h"
#include "editor/utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QBasicTimer>
#include <QClipboard>
#include <QKeyEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextLayout>

namespace line_editor_detail {

inline constexpr std::size_t kWholeBytes = 2048;   // a text this short is laid out whole
inline constexpr std::size_t kNearBytes = 2048;    // farther than this from the view is a far jump
inline constexpr std::size_t kSurroundBytes = 512; // text offered to input methods on each side
inline constexpr qreal kMaxScroll = 256;           // pixels of hscroll before the view re-anchors
inline constexpr int kVerticalMargin = 1;          // as QLineEdit's
inline constexpr int kHorizontalMargin = 2;

// The primary selection offered on X11: the bytes [from, to) of the editor's text, selected
// when QLineEdit would have copied them (at the end of a key, a click or an undo), read only
// when another program asks, so selecting costs no copy. Before the text changes, the editor
// keeps their copy here, as a copying line edit would have kept it.
class SelectionMimeData : public QMimeData {
public:
    SelectionMimeData(LineEditor* editor, std::size_t from, std::size_t to)
        : editor_(editor), from_(from), to_(to)
    {
    }

    bool live() const { return !editor_.isNull(); }
    std::size_t from() const { return from_; }
    std::size_t to() const { return to_; }
    void offer(std::size_t from, std::size_t to)
    {
        from_ = from;
        to_ = to;
    }
    void keep(std::string text)
    {
        kept_ = std::move(text);
        editor_ = nullptr;
    }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != QLatin1String("text/plain")) {
            return {};
        }
        const std::string text = editor_.isNull() ? kept_ : editor_->buffer().read(from_, to_);
        if (type.id() == QMetaType::QByteArray) {
            return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
        return FromUtf8(text);
    }

private:
    QPointer<LineEditor> editor_;
    std::size_t from_ = 0;
    std::size_t to_ = 0;
    std::string kept_;
};

} // namespace line_editor_detail

// The model: the text and everything placed in it. Only line_editor.cpp changes it, and every
// change ends in State::finishChange(), the one place that decides what to emit and repaint.
// Invariant: cursor, anchor and the marks' ends are character boundaries within the text (the
// selection is [min, max) of cursor and anchor); textVersion changes with every change of the
// text; the marks are cleared by it.
struct EditorModel {
    TextBuffer text;
    std::uint64_t textVersion = 0;
    EditHistory history;
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    std::vector<TextMark> marks;

    QString preedit; // an input method's text being composed, shown at the cursor
    int preeditCursor = 0;
    bool preeditCursorVisible = true;
    QList<QTextLayout::FormatRange> preeditFormats;

    // The direction QLineEdit takes from its text: right to left where its first strong
    // character is, otherwise (no such character, no text) left to right; the alignment and
    // the arrow keys follow it. A text longer than kWholeBytes, which the view lays out in
    // slices from its anchor to the right, is shown and moved left to right. Costs a reading
    // of at most kWholeBytes.
    Qt::LayoutDirection direction() const
    {
        const std::size_t n = text.size();
        if (n == 0 || n > line_editor_detail::kWholeBytes) {
            return Qt::LeftToRight;
        }
        return FromUtf8(text.read(0, n)).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }

    std::size_t selStart() const { return std::min(cursor, anchor); }
    std::size_t selEnd() const { return std::max(cursor, anchor); }
    bool hasSelection() const { return cursor != anchor; }
    std::size_t snapBack(std::size_t pos) const { return text.snapBack(pos); }
    std::size_t snapForward(std::size_t pos) const { return text.snapForward(pos); }

    // The end of the longest mark that starts at `pos`, or `pos` when none does.
    std::size_t markedUpTo(std::size_t pos) const
    {
        std::size_t end = pos;
        for (const TextMark& mark : marks) {
            if (mark.begin == pos) {
                end = std::max(end, mark.end);
            }
        }
        return end;
    }
};

// The view: where the visible line starts in the text and its one layout. Only
// line_editor_view.cpp changes it; the model's changes only mark it for placing (follow()).
// Invariant: see the top of this file and of line_editor_view.cpp.
struct EditorView {
    // The slice of the text as it was at `textVersion`, with `preedit` at `preeditAt` when
    // there is one, in the font of the last layout; `valid` is cleared when the font changes.
    struct LaidOut {
        bool valid = false;
        std::uint64_t textVersion = 0;
        QString preedit;
        std::size_t preeditAt = 0;
        QList<QTextLayout::FormatRange> preeditFormats; // the model's, when a preedit is shown
        line_editor_detail::Slice slice;
        int shift = 0;   // units in the layout before the slice's text
        qreal reach = 0; // pixels from slice.from it covers: its width, or the reach it was
                         // laid out for at the bound where that is more; all at the text's end
        bool guessMissed = false; // laid out to the bound when a shorter slice fell short
        QTextLayout layout;

        // The layout's unit of a byte of the slice, and the byte of a unit.
        int unitOf(std::size_t byte) const { return slice.unitOf(byte) + shift; }
        std::size_t byteOf(int unit) const { return slice.byteOf(std::max(0, unit - shift)); }
    };

    std::size_t anchor = 0;   // the first byte laid out
    qreal hscroll = 0;        // pixels of the laid-out text left of the visible line
    bool scrollDirty = false; // the cursor or text changed since the view was placed
    LaidOut laidOut;

    // After a change of the model: the anchor kept within the text, the view to be placed at
    // the next paint.
    void follow(const EditorModel& model)
    {
        anchor = model.snapBack(std::min(anchor, model.text.size()));
        scrollDirty = true;
    }
    // The pixels from the anchor that a slice covers for a line `width` pixels wide: the line
    // and its scroll (below kMaxScroll once the view is placed), with room to spare. It
    // changes with the scroll only beyond kMaxScroll, so the view's placing and its paint
    // share one layout.
    qreal reach(int width) const;
    // The end of a slice of `bytes` from the anchor and past the cursor (which the scrolling
    // rules place); the whole of a short text.
    std::size_t sliceEnd(const EditorModel& model, std::size_t bytes) const;
    // The view's layout: of a slice from the anchor that holds the cursor and covers
    // reach(), or is laid out as far as the bound of two bytes a pixel (always with
    // `atTheBound`). Made again only when that no longer holds, or the text, the font or the
    // preedit has changed; `withPreedit` shows the preedit at the cursor (the view and the
    // cursor do, character rectangles and clicks do not). Costs the bytes laid out.
    const LaidOut& layoutOf(const EditorModel& model, const QWidget& widget, bool withPreedit,
                            bool atTheBound = false);
    // Lays out [anchor, to) with `shown` as the preedit at `at` where it is not empty.
    void layOut(const EditorModel& model, const QWidget& widget, std::size_t to,
                const QString& shown, std::size_t at);
};

// The input's own state: what the clipboard was offered, the timers, the mouse. Owned by
// line_editor_input.cpp; line_editor.cpp also offers and keeps the primary selection
// (`offered`) and restarts the blink after a change, and the paint reads the blink's phase.
// Invariant: no timer runs without the focus.
struct EditorInput {
    QPointer<line_editor_detail::SelectionMimeData>
        offered; // the primary selection, while the clipboard has it
    QBasicTimer blinkTimer;
    bool cursorOn = false; // the blink phase
    QBasicTimer tripleClickTimer;
    QPoint tripleClickPos;
    QPoint pressPos; // of the last press
    QBasicTimer autoScrollTimer;
    int autoScrollDirection = 0;
    bool mouseSelecting = false;
    // The window of text last offered to input methods, as the text was at that version.
    line_editor_detail::Slice surrounding;
    std::uint64_t surroundingVersion = 0;
    bool surroundingValid = false;
};

// The editor's state and the helpers that work on it for the widget `q`, each defined in the
// file that owns what it changes.
struct LineEditor::State {
    explicit State(LineEditor& editor) : q(editor) {}

    LineEditor& q;
    EditorModel model;
    EditorView view;
    EditorInput input;

    // line_editor.cpp: the model's changes.
    struct TextChange {
        std::size_t position;
        std::string_view removed;
        std::size_t added;
    };
    // An input method's text being composed, to be shown at the cursor in place of the
    // model's preedit: its cursor in its own units, whether that cursor shows, its formats.
    struct PreeditChange {
        QString text;
        int cursor = 0;
        bool cursorVisible = true;
        QList<QTextLayout::FormatRange> formats;
    };
    // The one funnel of every change: the text's change first (the marks cleared,
    // textChanged), then the view marked for placing, the blink restarted, the repaint, and
    // the cursor and selection signals (selectionChanged whenever a selection stands after the
    // change or stood before it). A change of the preedit alone (`preedit`, which the
    // funnel puts in the model) is no change of text, cursor or selection: it is marked for
    // placing and repainted, with no signal, and the blink goes on as it was.
    void finishChange(std::size_t oldCursor, bool hadSelection, const TextChange* text = nullptr,
                      PreeditChange* preedit = nullptr);
    // One change of text, cursor or selection from its start to its end: made before anything
    // changes, it notes where the cursor stands and whether a selection does; announce() ends
    // the change in finishChange(), with the text's change where there is one.
    class Change {
    public:
        explicit Change(State& state)
            : state_(state), oldCursor_(state.model.cursor),
              hadSelection_(state.model.hasSelection())
        {
        }
        void announce(const TextChange* text = nullptr) const
        {
            state_.finishChange(oldCursor_, hadSelection_, text);
        }

    private:
        State& state_;
        std::size_t oldCursor_;
        bool hadSelection_;
    };
    void marksChanged();
    // Offers the selection as the primary selection, where QLineEdit copies it there: after
    // a key, a left click and an undo or redo. Nothing when nothing is selected.
    void offerSelection();
    // Keeps a copy of the offered bytes, before the text changes under them.
    void keepOfferedSelection();
    // Ends a preedit that the input method did not take back when asked to commit it, as
    // QLineEdit does before the cursor moves.
    void dropPreedit();
    // Asks the input method to commit its preedit and drops what it left, as QLineEdit does
    // before the cursor moves; nothing without a preedit.
    void commitPreedit();
    void moveCursor(std::size_t position, bool mark);
    // Selects [anchor, cursor) without a signal, for the edit that follows at once and whose
    // finishChange() tells the outcome (a word or line deleted, an input method's replacement).
    void selectForEdit(std::size_t anchor, std::size_t cursor);
    // The user's edit of [from, to) into `bytes`, recorded for undo; false when it could not
    // get memory (and outOfMemory() was emitted).
    bool replace(std::size_t from, std::size_t to, std::string_view bytes, EditHistory::Kind kind,
                 bool endsGroup);
    void insertBytes(std::string_view bytes, bool endsGroup);
    void removeSelection(bool endsGroup);
    void pasteFrom(QClipboard::Mode mode);
    void stepHistory(bool forward);

    // line_editor_view.cpp: the view's geometry and placing.
    QRect lineRect() const;
    QRect cursorRectangle(); // lays the slice out when it must
    void updateScroll();

    // line_editor_input.cpp.
    bool handlesKey(QKeyEvent* event) const;
    // The unit at `pos` in the layout with the preedit shown, as QLineEdit finds the place of
    // a click; and, where that lies on the preedit (its ends included), the offset into it.
    int unitAt(QPoint pos);
    std::optional<int> preeditOffsetAt(QPoint pos);
    // The place in the text of a click at `pos`, found in the text as it is shown, the preedit
    // in it: after the preedit, less the preedit's length; on it, before it.
    std::size_t placeAt(QPoint pos);
    static bool acceptsText(QKeyEvent* event);
    const line_editor_detail::Slice& surroundingWindow(); // valid until the next call
};
