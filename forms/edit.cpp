#include "forms/edit.h"

#include "forms/utf8.h"

#include <limits>

#include <QLineEdit>

TEdit::TEdit(TForm& owner, std::string_view name)
    : TControl(owner, new QLineEdit, name), edit_(static_cast<QLineEdit*>(Handle()))
{
    // QLineEdit cuts its text to 32767 characters by default.
    edit_->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const
{
    return ToUtf8(edit_->text());
}

void TEdit::SetText(std::string_view text)
{
    edit_->setText(FromUtf8(text));
}
