#pragma once

// A single-line text field with no length limit, backed by LineEditor, whose costs do not
// grow with the length of its text.

#include "forms/control.h"

#include <string>
#include <string_view>

class LineEditor;

class TEdit : public TControl {
public:
    TEdit(TForm& owner, std::string_view name);

    // The field's text as UTF-8: one copy of its bytes.
    std::string Text() const;
    // Replaces the whole text; `text` is UTF-8 (invalid bytes become U+FFFD). One copy in.
    void SetText(std::string_view text);

private:
    LineEditor* edit_;
};
