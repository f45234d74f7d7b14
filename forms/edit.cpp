// A thin handle: the text lives in the LineEditor, which its form's window owns.

#include "forms/edit.h"

#include "forms/line_editor.h"

TEdit::TEdit(TForm& owner, std::string_view name)
    : TControl(owner, new LineEditor, name), edit_(static_cast<LineEditor*>(Handle()))
{
}

std::string TEdit::Text() const
{
    return edit_->text();
}

void TEdit::SetText(std::string_view text)
{
    edit_->setText(text);
}
