#pragma once

// The base of every component placed on a form: a name and the widget that shows it.

#include <memory>
#include <string>
#include <string_view>

class ControlHint;
class HintPicture;
class QWidget;
class TForm;

class TControl {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl() = default;

    std::string Name() const;

    // Position and size in the owner's client area, in device-independent pixels.
    virtual void SetBounds(int left, int top, int width, int height);

    // The name an assistive technology (a screen reader) reads for the control, UTF-8; by
    // default it reads the caption of a label whose focus control this is.
    void SetAccessibleName(std::string_view name);

    // The hint shown while the pointer rests on the control, or the control has the focus it
    // got from the keyboard (forms/control_hint.h), UTF-8, shown as plain text even where it
    // looks like markup; empty shows none. It is also the widget's tooltip text.
    void SetHint(std::string_view hint);

    // A picture shown in the hint under its text (forms/hint_picture.h); null shows none. The
    // hint keeps it until it is replaced.
    void SetHintPicture(std::shared_ptr<const HintPicture> picture);

    // What an assistive technology reads after the control's name, UTF-8; empty reads none.
    void SetAccessibleDescription(std::string_view description);

    // The widget; its owner's window owns and deletes it.
    QWidget* Handle() const { return widget_; }

protected:
    // Takes a widget without a parent, places it on `owner` and names it.
    TControl(TForm& owner, QWidget* widget, std::string_view name);

private:
    ControlHint& Hint();

    QWidget* widget_;
    ControlHint* hint_ = nullptr; // a child of the widget, made with the first hint
};
