#pragma once

// A push button. Return, keypad Enter and Space press it when it has the focus; it is never a
// default button, so Enter in a field does not press it.

#include "forms/control.h"

#include <functional>
#include <string_view>

class QPushButton;

class TButton : public TControl {
public:
    TButton(TForm& owner, std::string_view name);

    void SetCaption(std::string_view caption);

    // Called on each click with the button as sender. An exception that leaves it is shown by
    // the application's error report and goes no further.
    std::function<void(TControl& sender)> OnClick;

private:
    QPushButton* button_;
};
