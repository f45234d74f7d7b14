#pragma once

// The hint of one control: its text and, under it, a picture (forms/hint_picture.h), in a
// tooltip window of its own that behaves as content shown on hover or focus should:
//
// - it shows when the pointer rests on the control (the control's tooltip event), and when the
//   control gets the focus from the keyboard (Tab, Backtab, a shortcut);
// - it stays while the pointer is on the control or on the hint, or while the control keeps
//   the focus it got from the keyboard, so that the pointer can move onto it and read it;
// - Esc dismisses it, wherever the focus is, and does nothing else; it shows again once the
//   pointer has left and rests on the control again, or the focus comes back;
// - it lies wholly below the control's window, or above it where there is more room, so that it
//   covers none of the window's controls (nor the pointer on them), and it fits the available
//   area of the control's screen: the picture shrinks to fit (forms/hint_picture.h), and is cut
//   around the part it keeps in view where even that is too large; where neither side of the
//   window has room for a quarter of the picture at its smallest (a window that fills the
//   screen), it lies below or above the control alone, never covering the control itself nor
//   the pointer elsewhere where the other side has room;
// - the pointer crossing from the control onto the hint keeps it, over the columns both span;
// - it is drawn at the screen's device pixel ratio.
//
// The window is named "Hint", its text "HintText" and its picture "HintPicture".

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

class HintPicture;
class QWidget;

// Watches the application it filters: swallows each Esc pressed anywhere and calls `escape`;
// calls `moved` on each move of the pointer, or its entering or leaving a widget.
class ApplicationWatch : public QObject {
public:
    ApplicationWatch(std::function<void()> escape, std::function<void()> moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> escape_;
    std::function<void()> moved_;
};

class ControlHint : public QObject {
public:
    // Watches `control`, whose child it becomes; the control deletes it.
    explicit ControlHint(QWidget* control);
    ~ControlHint() override;

    // Plain text, shown as it is; a shown hint shows the new one at once.
    void SetText(const QString& text);
    // Null shows none.
    void SetPicture(std::shared_ptr<const HintPicture> picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HasContent() const;
    void Show();
    void Hide();
    // Hides the hint unless the pointer or the keyboard's focus keeps it.
    void HideUnlessKept();
    bool PointerKeepsIt() const;
    // Starts the wait before hiding when the pointer is off the control and the hint.
    void PointerMoved();
    // Esc: hidden until the pointer rests on the control anew or the focus comes back.
    void Dismiss();

    QWidget* control_;
    QString text_;
    std::shared_ptr<const HintPicture> picture_;
    QWidget* window_ = nullptr; // a top-level child of the control, made on first showing
    QTimer leaving_;
    ApplicationWatch watch_; // filters the application's events while the hint is shown
    bool keyboardFocus_ = false;
    bool dismissed_ = false;
};
