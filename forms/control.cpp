// A control is a thin handle on a Qt widget that lives as a child of its form's window; Qt's
// parent-child ownership frees the widget with the window.

#include "forms/control.h"

#include "forms/control_hint.h"
#include "forms/form.h"
#include "forms/hint_picture.h"
#include "editor/utf8.h"

#include <utility>

#include <QTextDocument>
#include <QWidget>

TControl::TControl(TForm& owner, QWidget* widget, std::string_view name) : widget_(widget)
{
    widget_->setParent(owner.Handle());
    widget_->setObjectName(FromUtf8(name));
}

std::string TControl::Name() const
{
    return ToUtf8(widget_->objectName());
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, width, height);
}

void TControl::SetAccessibleName(std::string_view name)
{
    widget_->setAccessibleName(FromUtf8(name));
}

ControlHint& TControl::Hint()
{
    if (hint_ == nullptr) {
        hint_ = new ControlHint(widget_);
    }
    return *hint_;
}

void TControl::SetHint(std::string_view hint)
{
    QString text = FromUtf8(hint);
    Hint().SetText(text);
    // The hint window shows it instead of QToolTip; the tooltip stays for what reads it there
    // (an accessibility bridge, where the description is empty). A tooltip that looks like
    // markup is read as rich text, so such a hint is escaped there.
    if (Qt::mightBeRichText(text)) {
        text = QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
               QStringLiteral("</p>");
    }
    widget_->setToolTip(text);
}

void TControl::SetHintPicture(std::shared_ptr<const HintPicture> picture)
{
    Hint().SetPicture(std::move(picture));
}

void TControl::SetAccessibleDescription(std::string_view description)
{
    widget_->setAccessibleDescription(FromUtf8(description));
}
