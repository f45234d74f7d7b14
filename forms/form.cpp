// A form's window is a plain top-level QWidget whose controls sit at fixed places, so they keep
// them when the window is resized. It remembers the outer bounds it was given: Qt places a
// window by its frame but sizes it by its client area, and the frame's margins are only known
// once the window system has framed the shown window. Until then the client area is given the
// outer size; the first time a frame turns up, the client area shrinks by its margins.

#include "forms/form.h"

#include "forms/utf8.h"

#include <QEvent>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace {

class FormWindow : public QWidget {
public:
    void SetOuterBounds(const QRect& bounds)
    {
        outer_ = bounds;
        framed_ = false;
        move(bounds.topLeft());
        resize(bounds.size());
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        const auto type = event->type();
        if (!framed_ && outer_.isValid() &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            const QSize margins = frameGeometry().size() - size();
            if (!margins.isEmpty()) {
                framed_ = true;
                resize(outer_.size() - margins);
                move(outer_.topLeft());
            }
        }
        return handled;
    }

private:
    QRect outer_;
    bool framed_ = false;
};

} // namespace

TForm::TForm(std::string_view name) : window_(std::make_unique<FormWindow>())
{
    window_->setObjectName(FromUtf8(name));
}

TForm::~TForm() = default;

std::string TForm::Name() const
{
    return ToUtf8(window_->objectName());
}

void TForm::SetCaption(std::string_view caption)
{
    window_->setWindowTitle(FromUtf8(caption));
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    static_cast<FormWindow*>(window_.get())->SetOuterBounds({left, top, width, height});
}

void TForm::SetFont(std::initializer_list<std::string_view> families, int pixelHeight)
{
    QStringList names;
    for (std::string_view family : families) {
        names.append(FromUtf8(family));
    }
    QFont font = window_->font();
    font.setFamilies(names);
    font.setPixelSize(pixelHeight);
    window_->setFont(font);
}

void TForm::Show()
{
    window_->show();
    // Without a window manager a new window is not activated, and an inactive one has no focus.
    window_->activateWindow();
    for (QWidget* widget = window_->nextInFocusChain(); widget != window_.get();
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
    }
}

QWidget* TForm::Handle() const
{
    return window_.get();
}
