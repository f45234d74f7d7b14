// A label's widget widens itself to its caption whenever the caption, the font or the bounds
// change; it never shrinks below the width it was given.

#include "forms/label.h"

#include "editor/utf8.h"

#include <QEvent>
#include <QLabel>

namespace {

class AutoSizeLabel : public QLabel {
public:
    AutoSizeLabel() { setTextFormat(Qt::PlainText); }

    void Fit()
    {
        const int needed = fontMetrics().horizontalAdvance(text());
        if (needed > width()) {
            resize(needed, height());
        }
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            Fit();
        }
    }
};

} // namespace

TLabel::TLabel(TForm& owner, std::string_view name) : TControl(owner, new AutoSizeLabel, name) {}

void TLabel::SetCaption(std::string_view caption)
{
    auto* label = static_cast<AutoSizeLabel*>(Handle());
    label->setText(FromUtf8(caption));
    label->Fit();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    static_cast<AutoSizeLabel*>(Handle())->Fit();
}

void TLabel::SetFocusControl(TControl& control)
{
    static_cast<AutoSizeLabel*>(Handle())->setBuddy(control.Handle());
}
