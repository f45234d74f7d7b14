#include "forms/button.h"

#include "forms/error_report.h"
#include "forms/utf8.h"

#include <QPushButton>

TButton::TButton(TForm& owner, std::string_view name)
    : TControl(owner, new QPushButton, name), button_(static_cast<QPushButton*>(Handle()))
{
    button_->setDefault(false);
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        if (OnClick) {
            RunGuarded([this] { OnClick(*this); });
        }
    });
}

void TButton::SetCaption(std::string_view caption)
{
    button_->setText(FromUtf8(caption));
}
