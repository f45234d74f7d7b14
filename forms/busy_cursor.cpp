// The program does its work on the window's thread, so no timer can fire while a request runs:
// the wait cursor cannot be shown "after 100 ms" from inside the work, only decided before it,
// by the handler that knows how long its work is likely to take. Qt's override cursor is
// handed to the window system at once, with no event loop needed (X11 receives the change at
// the call, and Windows changes the cursor of the thread's windows then), and is taken back
// the same way.

#include "forms/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor(bool shown) : shown_(shown)
{
    if (shown_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

BusyCursor::~BusyCursor()
{
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}
