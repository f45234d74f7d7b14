#pragma once

// A caption on a form; it widens itself to show its whole caption, as labels do by default.

#include "forms/control.h"

#include <string_view>

class TLabel : public TControl {
public:
    TLabel(TForm& owner, std::string_view name);

    // UTF-8 text, shown as plain text.
    void SetCaption(std::string_view caption);

    void SetBounds(int left, int top, int width, int height) override;

    // The control this label names: assistive technologies read the caption as its name and
    // expose the two as label and labelled. `control` must live on the same form.
    void SetFocusControl(TControl& control);
};
