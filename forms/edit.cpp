// A thin handle: the text lives in the LineEditor, which its form's window owns. An edit that
// cannot get memory is reported by the application's error report.

#include "forms/edit.h"

#include "editor/line_editor.h"
#include "forms/error_report.h"

#include <utility>

#include <QObject>

TEdit::TEdit(TForm& owner, std::string_view name)
    : TControl(owner, new LineEditor, name), edit_(static_cast<LineEditor*>(Handle()))
{
    QObject::connect(edit_, &LineEditor::outOfMemory, edit_, [] { ReportOutOfMemory(); });
    QObject::connect(edit_, &LineEditor::textChanged, edit_, [this] {
        if (OnChange) {
            RunGuarded([this] { OnChange(*this); });
        }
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
