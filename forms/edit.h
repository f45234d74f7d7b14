#pragma once

// A single-line text field with no length limit, backed by LineEditor, whose costs do not
// grow with the length of its text.

#include "editor/text_mark.h"
#include "forms/control.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LineEditor;

class TEdit : public TControl {
public:
    TEdit(TForm& owner, std::string_view name);

    // The field's text as UTF-8: one copy of its bytes.
    std::string Text() const;
    // The same text without a copy where its bytes lie in one piece, as after a paste or
    // typing at its end; otherwise copied once into `spare`. Valid until the text changes or
    // `spare` does.
    std::string_view TextView(std::string& spare) const;
    // Replaces the whole text; `text` is UTF-8 (invalid bytes become U+FFFD). One copy in.
    void SetText(std::string_view text);
    // Puts the cursor at byte `start` of the text (snapped back to a character, and to the
    // text's end), without a selection, and scrolls the view to it: SetSelStart(0) after
    // SetText shows a new text from its start. O(1) but for the scroll.
    void SetSelStart(std::size_t start);

    // Replaces all marks with `marks` (byte ranges of the UTF-8 text, snapped outwards to
    // characters and into the text; editor/text_mark.h). When there are any, the cursor moves
    // to the start of the first, without a selection, and the view scrolls so that it is in
    // view; the focus stays where it is. A change of the text clears them. Cost: the number of
    // marks and one scroll, which costs no more in a long text than in a short one.
    void SetMarks(std::vector<TextMark> marks);

    // Called after each change of the text (typed, pasted, undone, or set by SetText), with
    // the edit as sender. An exception that leaves it is shown by the application's error
    // report and goes no further.
    std::function<void(TControl& sender)> OnChange;

    // Called, when set, on F8 (`forward`) and Shift+F8 in the field instead of the step from
    // mark to mark, with the edit as sender: for a field whose keys step through something
    // the form holds. An exception that leaves it is shown by the application's error report.
    std::function<void(TControl& sender, bool forward)> OnStep;

private:
    LineEditor* edit_;
};
