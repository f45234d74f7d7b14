#pragma once

// The comparison window: two tree texts, a compare button and the result line.

#include "forms/button.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/timer.h"
#include "window/difference_list.h"

#include <string>
#include <string_view>

class TForm1 : public TForm {
public:
    TForm1();

    // In creation order, which is also the tab order of the fields and the button.
    TLabel Label1{*this, "Label1"};
    TLabel Label2{*this, "Label2"};
    TEdit Edit1{*this, "Edit1"};
    TEdit Edit2{*this, "Edit2"};
    TButton Button1{*this, "Button1"};
    TEdit Edit3{*this, "Edit3"};

private:
    void Button1Click(TControl& sender);
    void FieldChange(TControl& sender);
    void Timer1Timer(TTimer& sender);
    void Edit3Step(TControl& sender, bool forward);
    // Marks the current difference in both fields and shows it in Edit3's hint, its picture and
    // its accessible description, after the answer's sentence.
    void ShowDifference(std::string_view first, std::string_view second);

    // Gives the memory that requests keep for the next one back once clicks stop.
    TTimer Timer1{*this, "Timer1"};

    // The last answer's sentence and its list of differences, which F8 in Edit3 steps through;
    // an edit of either field drops the list, whose places no longer stand there.
    std::string answerSentence_;
    DifferenceList differences_;
};
