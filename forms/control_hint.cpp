// The hint window is a top-level child of its control (a tooltip window, which never takes the
// focus), so the control deletes it. Its text and picture are placed by hand: the text wraps
// at a width of its own, and the picture gets what height is left on the chosen side of the
// control's window. While it is shown, an event filter on the application catches Esc and
// follows the pointer.
//
// The pointer leaving the control and the hint starts a short wait after which its place
// decides, so that it may cross from the control onto the hint; the strip between them, over
// the control's columns, keeps the hint as they do. Its moves are followed in every window of
// the application, and the control's and the hint's enter and leave events besides, since a
// window system may tell a move onto another window only as one of them.

#include "forms/control_hint.h"

#include "forms/hint_picture.h"
#include "forms/screen_place.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolTip>
#include <QWidget>

namespace {

// How long the pointer may be neither on the control nor on the hint before the hint goes.
constexpr int kLeavingMilliseconds = 150;
// The widest the text runs before it wraps, in average characters, unless the picture is wider.
constexpr int kTextColumns = 70;
// The share of a picture at its smallest that the room beside the control's window must hold
// for the hint to go there; where neither side of the window has it, the hint goes beside the
// control alone.
constexpr double kLeastPictureShare = 0.25;

// The picture at a scale, cut to its view around an offset, all in device pixels.
class PictureView : public QWidget {
public:
    explicit PictureView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("HintPicture"));
    }

    void SetPicture(std::shared_ptr<const HintPicture> picture, double scale, QPoint offset)
    {
        picture_ = std::move(picture);
        scale_ = scale;
        offset_ = offset;
        update();
    }

    double Scale() const { return scale_; }
    const HintPicture* Picture() const { return picture_.get(); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        if (picture_ == nullptr) {
            return;
        }
        QPainter painter(this);
        const double ratio = devicePixelRatioF();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        painter.translate(-offset_);
        picture_->Paint(painter, scale_, font(), palette());
    }

private:
    std::shared_ptr<const HintPicture> picture_;
    double scale_ = 1.0;
    QPoint offset_;
};

class HintWindow : public QWidget {
public:
    explicit HintWindow(QWidget* control)
        : QWidget(control, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget),
          text_(new QLabel(this)), picture_(new PictureView(this))
    {
        setObjectName(QStringLiteral("Hint"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        text_->setObjectName(QStringLiteral("HintText"));
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setForegroundRole(QPalette::ToolTipText);
        text_->setMargin(0);
        text_->setIndent(0);
    }

    // Shows `text` and `picture` beside `field`, below or above `clear` (the field's window,
    // which holds it), both global in device-independent pixels, on `screen`.
    void ShowBeside(const QRect& field, const QRect& clear, const QScreen& screen,
                    const QString& text, std::shared_ptr<const HintPicture> picture,
                    const QPalette& palette)
    {
        setPalette(palette);
        setFont(QToolTip::font());
        const QRect available = screen.availableGeometry();
        const double ratio = screen.devicePixelRatio();
        const int margin =
            style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this) + 3;
        const int spacing = margin;
        const int inner = std::max(1, available.width() - 2 * margin);

        // The text wraps at its own width, or the picture's where that is wider.
        int pictureWidth = 0;
        if (picture != nullptr) {
            pictureWidth = DeviceToLogical(picture->SizeAt(ratio, font()).width(), ratio);
        }
        text_->setText(text);
        const QFontMetrics metrics(font());
        const int wrap =
            std::min(inner, std::max(pictureWidth, kTextColumns * metrics.averageCharWidth()));
        const int textWidth = text.isEmpty() ? 0 : std::min(wrap, metrics.size(0, text).width());
        const int textHeight = text.isEmpty() ? 0 : text_->heightForWidth(std::max(1, textWidth));
        const int pictureTop = margin + (text.isEmpty() ? 0 : textHeight + spacing);
        // The hint's height with a picture `pictureHeight` high, 0 for none.
        const auto hintHeight = [&](int pictureHeight) {
            return pictureHeight > 0 ? pictureTop + pictureHeight + margin
                                     : 2 * margin + textHeight;
        };

        // Below the window where the whole hint fits there, above where it fits there, else on
        // the roomier side with the picture shrunk or cut; beside the field alone where neither
        // side of the window has room for a part of the picture at its smallest.
        const int pictureHeight =
            picture != nullptr ? DeviceToLogical(picture->SizeAt(ratio, font()).height(), ratio)
                               : 0;
        const int naturalHeight = hintHeight(pictureHeight);
        const int leastHeight = hintHeight(
            static_cast<int>(std::ceil(pictureHeight * kSmallestHintShrink * kLeastPictureShare)));
        const QRect& beside = std::max(available.bottom() - clear.bottom(),
                                       clear.top() - available.top()) >= leastHeight
                                  ? clear
                                  : field;
        const int below = available.bottom() - beside.bottom();
        const int above = beside.top() - available.top();
        const bool goesBelow = naturalHeight <= below || (naturalHeight > above && below >= above);
        const int room = goesBelow ? below : above;

        QSize view;
        if (picture != nullptr) {
            const QSize pictureRoom(inner, room - pictureTop - margin);
            if (pictureRoom.height() > 0) {
                const double scale =
                    FittingScale(*picture, font(), ratio, LogicalToDevice(pictureRoom, ratio));
                const QSize size = picture->SizeAt(scale, font());
                view = QSize(std::min(DeviceToLogical(size.width(), ratio), pictureRoom.width()),
                             std::min(DeviceToLogical(size.height(), ratio), pictureRoom.height()));
                const QSize shown = LogicalToDevice(view, ratio);
                const QRect kept = picture->KeptInView(scale, font());
                const QPoint offset(Centred(kept.center().x(), shown.width(), size.width()),
                                    Centred(kept.center().y(), shown.height(), size.height()));
                picture_->SetPicture(std::move(picture), scale, offset);
            }
        }
        if (view.isEmpty()) {
            picture_->SetPicture(nullptr, ratio, {});
        }
        picture_->setVisible(!view.isEmpty());
        picture_->setGeometry(margin, pictureTop, view.width(), view.height());
        text_->setVisible(!text.isEmpty());
        text_->setGeometry(margin, margin, textWidth, textHeight);

        const QSize size(2 * margin + std::max(textWidth, view.width()), hintHeight(view.height()));
        // Nor does it cover the pointer, where the focus showed it and the other side has room.
        const auto placed = [&](bool onBelow) {
            const int top = onBelow ? beside.bottom() + 1 : beside.top() - size.height();
            return QRect(PlaceWithin(QPoint(field.left(), top), size, available).x(), top,
                         size.width(), size.height());
        };
        QRect shown = placed(goesBelow);
        if (shown.contains(QCursor::pos()) && size.height() <= (goesBelow ? above : below)) {
            shown = placed(!goesBelow);
        }
        setGeometry(shown);
        show();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QStylePainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        painter.drawPrimitive(QStyle::PE_PanelTipLabel, frame);
    }

private:
    static int DeviceToLogical(int pixels, double ratio)
    {
        return static_cast<int>(std::ceil(pixels / ratio));
    }
    static QSize LogicalToDevice(QSize size, double ratio)
    {
        return {static_cast<int>(std::floor(size.width() * ratio)),
                static_cast<int>(std::floor(size.height() * ratio))};
    }
    // The start of a view of `view` pixels on a picture of `whole`, centred on `centre` as far
    // as the picture allows.
    static int Centred(int centre, int view, int whole)
    {
        return std::clamp(centre - view / 2, 0, std::max(0, whole - view));
    }

    QLabel* text_;
    PictureView* picture_;
};

} // namespace

ApplicationWatch::ApplicationWatch(std::function<void()> escape, std::function<void()> moved)
    : escape_(std::move(escape)), moved_(std::move(moved))
{
}

bool ApplicationWatch::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            escape_();
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        moved_();
        break;
    default:
        break;
    }
    return false;
}

namespace {

bool FromTheKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

ControlHint::ControlHint(QWidget* control)
    : QObject(control), control_(control), watch_([this] { Dismiss(); }, [this] { PointerMoved(); })
{
    leaving_.setSingleShot(true);
    leaving_.setInterval(kLeavingMilliseconds);
    connect(&leaving_, &QTimer::timeout, this, [this] { HideUnlessKept(); });
    control_->installEventFilter(this);
}

ControlHint::~ControlHint() = default;

void ControlHint::SetText(const QString& text)
{
    text_ = text;
    if (window_ != nullptr && window_->isVisible()) {
        Show();
    }
}

void ControlHint::SetPicture(std::shared_ptr<const HintPicture> picture)
{
    picture_ = std::move(picture);
    if (window_ != nullptr && window_->isVisible()) {
        Show();
    }
}

bool ControlHint::HasContent() const
{
    return !text_.isEmpty() || picture_ != nullptr;
}

void ControlHint::Show()
{
    if (!HasContent() || dismissed_ || !control_->isVisible()) {
        Hide();
        return;
    }
    const QScreen* screen = control_->screen();
    if (screen == nullptr) {
        return;
    }
    if (window_ == nullptr) {
        window_ = new HintWindow(control_);
        window_->installEventFilter(this);
    }
    const QRect field(control_->mapToGlobal(QPoint(0, 0)), control_->size());
    static_cast<HintWindow*>(window_)->ShowBeside(field, control_->window()->frameGeometry(),
                                                  *screen, text_, picture_, control_->palette());
    qApp->installEventFilter(&watch_);
}

void ControlHint::Hide()
{
    leaving_.stop();
    qApp->removeEventFilter(&watch_);
    if (window_ != nullptr) {
        window_->hide();
    }
}

bool ControlHint::PointerKeepsIt() const
{
    const QPoint pointer = QCursor::pos();
    const QRect field(control_->mapToGlobal(QPoint(0, 0)), control_->size());
    if (field.contains(pointer)) {
        return true;
    }
    if (window_ == nullptr || !window_->isVisible()) {
        return false;
    }
    // The pointer crosses from the control onto the hint over the columns that both span.
    const QRect hint = window_->geometry();
    const QRect between(
        QPoint(std::max(field.left(), hint.left()), std::min(field.top(), hint.top())),
        QPoint(std::min(field.right(), hint.right()), std::max(field.bottom(), hint.bottom())));
    return hint.contains(pointer) || between.contains(pointer);
}

void ControlHint::PointerMoved()
{
    if (PointerKeepsIt()) {
        leaving_.stop();
    } else if (!leaving_.isActive()) {
        leaving_.start();
    }
}

void ControlHint::HideUnlessKept()
{
    if (PointerKeepsIt()) {
        return;
    }
    if (!keyboardFocus_) {
        // The pointer has gone: resting on the control again shows a dismissed hint anew.
        dismissed_ = false;
    }
    if (keyboardFocus_ && control_->hasFocus()) {
        return;
    }
    Hide();
}

bool ControlHint::eventFilter(QObject* watched, QEvent* event)
{
    const bool shown = window_ != nullptr && window_->isVisible();
    switch (event->type()) {
    case QEvent::ToolTip:
        if (watched == control_ && HasContent()) {
            Show();
            return true;
        }
        break;
    case QEvent::Enter:
        leaving_.stop();
        // The pointer coming onto the control anew may rest there and show a dismissed hint.
        if (watched == control_) {
            dismissed_ = false;
        }
        break;
    case QEvent::Leave:
        if (shown) {
            leaving_.start();
        } else if (!keyboardFocus_) {
            dismissed_ = false;
        }
        break;
    case QEvent::FocusIn:
        if (watched == control_ && FromTheKeyboard(static_cast<QFocusEvent*>(event)->reason())) {
            keyboardFocus_ = true;
            dismissed_ = false;
            Show();
        }
        break;
    case QEvent::FocusOut:
        if (watched == control_) {
            keyboardFocus_ = false;
            dismissed_ = false;
            if (shown) {
                HideUnlessKept();
            }
        }
        break;
    case QEvent::Hide:
        if (watched == control_) {
            Hide();
        }
        break;
    default:
        break;
    }
    return false;
}

void ControlHint::Dismiss()
{
    dismissed_ = true;
    Hide();
}
