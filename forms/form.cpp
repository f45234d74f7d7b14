// A form's window is a plain top-level QWidget whose controls sit at fixed places, so they keep
// them when the window is resized. It remembers the outer bounds it was given: Qt places a
// window by its frame but sizes it by its client area, and the frame's margins are only known
// once the window system has framed the shown window. Until then the client area is given the
// outer size; the first time a frame turns up, the client area shrinks by its margins.
//
// A window is shown at its given place when its whole frame fits in the available area of the
// screen there; otherwise it is moved, never resized, by the least amount that brings it in:
// onto the edge it stood past, and where it is larger than the area, onto the top left edges,
// so that its title bar and system menu stay reachable. The fit is made on showing, with the
// outer size, and again once the frame's real size is known.

#include "forms/form.h"

#include "forms/screen_place.h"
#include "editor/utf8.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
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
        const auto type = event->type();
        if (type == QEvent::Show && outer_.isValid()) {
            // Before the window system maps the window, so it appears where it stays.
            move(FittedPlace(framed_ ? frameGeometry().size() : outer_.size()));
        }
        const bool handled = QWidget::event(event);
        if (!framed_ && outer_.isValid() &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            const QSize margins = frameGeometry().size() - size();
            if (!margins.isEmpty()) {
                framed_ = true;
                resize(outer_.size() - margins);
                move(FittedPlace(frameGeometry().size()));
            }
        }
        return handled;
    }

private:
    // Where a frame of `frame` size goes: the given place if it fits the available area of the
    // screen there, else the nearest place that does.
    QPoint FittedPlace(QSize frame) const
    {
        const QScreen* target = QGuiApplication::screenAt(outer_.center());
        if (target == nullptr) {
            target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        }
        if (target == nullptr) {
            return outer_.topLeft();
        }
        return PlaceWithin(outer_.topLeft(), frame, target->availableGeometry());
    }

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
