#pragma once

// Reading the modal error report from inside its own event loop, for the window tests.

#include <optional>

#include <QDialogButtonBox>
#include <QRect>
#include <QString>
#include <QTimer>

// What an error report showed, read while it was open.
struct ReportSeen {
    QString title;
    QString text; // as shown, perhaps elided
    Qt::TextFormat format = Qt::AutoText;
    bool hasIcon = false;
    QDialogButtonBox::StandardButtons standardButtons;
    qsizetype buttonCount = 0;
    bool hasDetails = false;
    QRect frame;               // the report's outer frame
    QRect available;           // the available area of its screen
    QString copied;            // Ctrl+C on the box
    QString copiedFromLabel;   // Ctrl+C on the message with its characters 1 to 3 selected
    QString copiedFromDetails; // all of the details view, when there is one
    QString detailsShown;      // what the details view shows, its lines joined
};

// Arms a timer that waits for the next modal report, reads it, copies from it, opens its
// details where it has them and presses OK; `seen` is set once the report has been dismissed.
// The timer is freed when it has done so.
void DismissNextReport(std::optional<ReportSeen>& seen);

// For a step that must show no report: while it lives, closes each modal report that opens
// (polling every 10 ms) and sets `reported` to its message, or to "a report" where it shows
// none, so that a report shown fails the test instead of waiting to be closed.
class ClosingReports {
public:
    explicit ClosingReports(QString& reported);
    ClosingReports(const ClosingReports&) = delete;
    ClosingReports& operator=(const ClosingReports&) = delete;

private:
    QTimer poll_;
};
