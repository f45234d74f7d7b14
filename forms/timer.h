#pragma once

// A timer on a form that calls its handler once, a set time after it was last started: each
// start begins the wait anew, so a run of starts in quick succession calls it once, after the
// last of them.

#include <functional>
#include <memory>
#include <string_view>

class QTimer;
class TForm;

class TTimer {
public:
    TTimer(TForm& owner, std::string_view name);
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();

    // The wait, in milliseconds; 1000 until set. Takes effect at the next start.
    void SetInterval(int milliseconds);

    // Starts the wait, or starts it anew when it is running. The handler runs from the message
    // loop (a modal box's loop too), on the window's thread.
    void Start();

    // Called once per wait that ran to its end, with the timer as sender. An exception that
    // leaves it is shown by the application's error report and goes no further.
    std::function<void(TTimer& sender)> OnTimer;

private:
    std::unique_ptr<QTimer> timer_;
};
