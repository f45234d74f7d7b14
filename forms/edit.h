#pragma once

// A single-line text field with no length limit.

#include "forms/control.h"

#include <string>
#include <string_view>

class QLineEdit;

class TEdit : public TControl {
public:
    TEdit(TForm& owner, std::string_view name);

    // The field's text as UTF-8.
    std::string Text() const;
    // Replaces the whole text; `text` is UTF-8.
    void SetText(std::string_view text);

private:
    QLineEdit* edit_;
};
