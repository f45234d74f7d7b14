#pragma once

// The comparison window: two tree texts, a compare button and the result line.

#include "forms/button.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/timer.h"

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

    // Gives the memory that requests keep for the next one back once clicks stop.
    TTimer Timer1{*this, "Timer1"};
};
