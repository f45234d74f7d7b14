// A request that cannot get memory, in the window. This executable replaces the global
// operator new (support/failing_allocations.h) so that, while armed, every allocation of at
// least a given size fails as it does when memory runs out: small ones, such as those of the
// report, still succeed.

#include "support/failing_allocations.h"
#include "support/report_probe.h"
#include "window/form1.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QtTest>

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void failedRequestIsReported_data();
    void failedRequestIsReported();
};

void OutOfMemoryTest::failedRequestIsReported_data()
{
    // The first text is 400 kB of pairs after one tree: reading it copies 400 kB, its sequence
    // reserves 800 kB. Both stay below the size from which the tree logic takes its blocks
    // directly from the system, so they come through operator new.
    QTest::addColumn<std::size_t>("failFrom");
    QTest::newRow("reading the field fails") << std::size_t{64 * 1024};
    QTest::newRow("the sequence of the text fails") << std::size_t{600 * 1024};
}

void OutOfMemoryTest::failedRequestIsReported()
{
    QFETCH(std::size_t, failFrom);
    std::string first;
    for (int pair = 0; pair < 100'000; ++pair) {
        first += "5 0 ";
    }
    auto form = std::make_unique<TForm1>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form->Handle()));
    form->Edit1.SetText(first);
    form->Edit2.SetText("5 0");
    form->Edit3.SetText("before");
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    {
        const FailingAllocations failing(failFrom);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(seen.has_value());
    QCOMPARE(seen->title, QCoreApplication::applicationName());
    QCOMPARE(seen->text, QString("Out of memory."));
    QVERIFY(form->Handle()->isVisible());
    QCOMPARE(form->Edit1.Text(), first);
    QCOMPARE(form->Edit2.Text(), std::string("5 0"));
    QCOMPARE(form->Edit3.Text(), std::string("before"));
    // With memory back, the same request is answered.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(form->Edit3.Text(), std::string("1"));
}

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
