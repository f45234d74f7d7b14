// A thin handle: the text lives in the LineEditor, which its form's window owns. An edit that
// cannot get memory is reported by the application's error report.

#include "forms/edit.h"

#include "editor/line_editor.h"
#include "forms/error_report.h"

#include <functional>
#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace {

// Takes F8 and Shift+F8 from the field it filters, before the field's own step from mark to
// mark, and calls `step` with the direction; every other event goes on.
class StepKeys : public QObject {
public:
    StepKeys(QObject* field, std::function<bool(bool forward)> step)
        : QObject(field), step_(std::move(step))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F8) {
            return false;
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
            return false;
        }
        return step_(modifiers == Qt::NoModifier);
    }

private:
    std::function<bool(bool forward)> step_;
};

} // namespace

TEdit::TEdit(TForm& owner, std::string_view name)
    : TControl(owner, new LineEditor, name), edit_(static_cast<LineEditor*>(Handle()))
{
    QObject::connect(edit_, &LineEditor::outOfMemory, edit_, [] { ReportOutOfMemory(); });
    QObject::connect(edit_, &LineEditor::textChanged, edit_, [this] {
        if (OnChange) {
            RunGuarded([this] { OnChange(*this); });
        }
    });
    // The filter is the field's child, so it goes with it.
    new StepKeys(edit_, [this](bool forward) {
        if (!OnStep) {
            return false;
        }
        RunGuarded([this, forward] { OnStep(*this, forward); });
        return true;
    });
}

std::string TEdit::Text() const
{
    return edit_->text();
}

std::string_view TEdit::TextView(std::string& spare) const
{
    const TextBuffer& text = edit_->buffer();
    const auto [before, after] = text.pieces(0, text.size());
    if (after.empty()) {
        return before;
    }
    spare = text.text();
    return spare;
}

void TEdit::SetText(std::string_view text)
{
    edit_->setText(text);
}

void TEdit::SetSelStart(std::size_t start)
{
    edit_->setCursorPosition(start);
}

void TEdit::SetMarks(std::vector<TextMark> marks)
{
    const bool any = !marks.empty();
    const std::size_t start = any ? marks.front().begin : 0;
    edit_->setMarks(std::move(marks));
    // Moving the cursor drops the selection and scrolls the view to it; the marks stay.
    if (any) {
        edit_->setCursorPosition(start);
    }
}
