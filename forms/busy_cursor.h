#pragma once

// The wait cursor over the application's windows while a handler works on the window's thread
// without returning to the message loop, so that the user sees the click was taken.

class BusyCursor {
public:
    // When `shown`, the wait cursor stands over every window of the application from here
    // until the scope ends, by return or by an exception (so it is gone before an error
    // report opens); otherwise nothing changes. Scopes nest.
    explicit BusyCursor(bool shown);
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor();

private:
    bool shown_;
};
