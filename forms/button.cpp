// The button's widget presses itself on Return and keypad Enter as well as on Space, as buttons
// do on every desktop. A QPushButton takes Return only when it is a default button, and then
// Return anywhere in its window would press it; this one stays no default button, so Return in
// a field still presses nothing.

#include "forms/button.h"

#include "forms/error_report.h"
#include "editor/utf8.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

class PushButton : public QPushButton {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && modifiers == Qt::NoModifier) {
            // A held key repeats; one press is one click, as with Space.
            if (!event->isAutoRepeat()) {
                animateClick();
            }
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

TButton::TButton(TForm& owner, std::string_view name)
    : TControl(owner, new PushButton, name), button_(static_cast<QPushButton*>(Handle()))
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
