// A single-shot QTimer, a child of the form's window so that it can be found by its name, but
// deleted with this object, so that it cannot fire after the object its handler names is gone.

#include "forms/timer.h"

#include "forms/error_report.h"
#include "forms/form.h"
#include "editor/utf8.h"

#include <QTimer>
#include <QWidget>

TTimer::TTimer(TForm& owner, std::string_view name)
    : timer_(std::make_unique<QTimer>(owner.Handle()))
{
    timer_->setObjectName(FromUtf8(name));
    timer_->setSingleShot(true);
    timer_->setInterval(1000);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        if (OnTimer) {
            RunGuarded([this] { OnTimer(*this); });
        }
    });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds)
{
    timer_->setInterval(milliseconds);
}

void TTimer::Start()
{
    timer_->start();
}
