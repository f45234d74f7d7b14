#pragma once

// Reading the modal error report from inside its own event loop, for the window tests.

#include <optional>

#include <QRect>
#include <QString>

// What an error report showed, read while it was open.
struct ReportSeen {
    QString title;
    QString text;    // as shown, perhaps elided
    QRect frame;     // the report's outer frame
    QRect available; // the available area of its screen
};

// Arms a timer that waits for the next modal report, reads it and presses OK; `seen` is set
// once the report has been dismissed. The timer is freed when it has done so.
void DismissNextReport(std::optional<ReportSeen>& seen);
