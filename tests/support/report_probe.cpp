// The report runs its own event loop, so it can be read only from a timer that fires inside it.

#include "support/report_probe.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The timer lives on the heap because this returns before the report opens. The lambda holds
// `seen` by reference, so the caller's object must outlive the poll, which goes on until a report
// turns up.
void DismissNextReport(std::optional<ReportSeen>& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog that is open but not yet the active window is left for a later tick, since the
        // keys sent below are meant for an active one.
        if (box == nullptr || !box->isActiveWindow()) {
            return;
        }
        // Stopped before any key or click is simulated, so that events handled meanwhile can't
        // start a second reading. Deletion is deferred because the running lambda belongs to this
        // timer's connection.
        poll->stop();
        poll->deleteLater();
        ReportSeen report;
        report.title = box->windowTitle();
        auto* text = box->findChild<QLabel*>("ErrorText");
        if (text != nullptr) {
            report.text = text->text();
            report.format = text->textFormat();
        }
        const auto* icon = box->findChild<QLabel*>("ErrorIcon");
        report.hasIcon = icon != nullptr && !icon->pixmap().isNull();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        report.standardButtons = buttons->standardButtons();
        report.buttonCount = buttons->buttons().size();
        report.frame = box->frameGeometry();
        report.available = box->screen()->availableGeometry();
        // Emptied first, so that a copy that does nothing reads back as empty text and not as
        // older clipboard content.
        QApplication::clipboard()->clear();
        QTest::keySequence(box, QKeySequence::Copy);
        report.copied = QApplication::clipboard()->text();
        if (text != nullptr) {
            // Start 1, length 3: a message "Error" would give "rro".
            text->setSelection(1, 3);
            QApplication::clipboard()->clear();
            QTest::keySequence(text, QKeySequence::Copy);
            report.copiedFromLabel = QApplication::clipboard()->text();
        }
        if (auto* details = box->findChild<QPushButton*>("ErrorDetailsButton")) {
            report.hasDetails = true;
            QTest::mouseClick(details, Qt::LeftButton);
            if (auto* view = box->findChild<QPlainTextEdit*>("ErrorDetails")) {
                // Only the shown text loses its line breaks; the copied text below keeps whatever
                // the view puts on the clipboard.
                report.detailsShown = view->toPlainText().remove('\n');
                view->selectAll();
                view->copy();
                report.copiedFromDetails = QApplication::clipboard()->text();
            }
        }
        // OK comes last because it ends the dialog that everything above reads from.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        seen = report;
    });
    poll->start(10);
}

// The timer is a member, so polling ends with this object; `reported` must live at least as long.
// Polling doesn't stop after a report, so a later one overwrites the earlier message.
ClosingReports::ClosingReports(QString& reported)
{
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [&reported] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            const auto* text = box->findChild<QLabel*>("ErrorText");
            reported =
                text != nullptr && !text->text().isEmpty() ? text->text() : QString("a report");
            box->reject();
        }
    });
    poll_.start(10);
}
