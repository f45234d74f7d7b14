// The report runs its own event loop, so it can be read only from a timer that fires inside it.

#include "support/report_probe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

void DismissNextReport(std::optional<ReportSeen>& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        ReportSeen report;
        report.title = box->windowTitle();
        if (const auto* text = box->findChild<QLabel*>("ErrorText")) {
            report.text = text->text();
        }
        report.frame = box->frameGeometry();
        report.available = box->screen()->availableGeometry();
        QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        seen = report;
    });
    poll->start(10);
}
