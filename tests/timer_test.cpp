// The form's timer: one call, a set time after the last start. The starts between the first
// and the last are made while the test holds the event loop (a busy wait), so no call can come
// before them however loaded the machine is; the call is then timed from the last start, and
// the loop is run a while longer to see that no second call follows. A late call, as on a
// loaded machine, cannot fail these checks; only an early or a repeated one does.

#include "forms/form.h"
#include "forms/timer.h"

#include <QElapsedTimer>
#include <QList>
#include <QtTest>

namespace {

constexpr int kInterval = 50; // ms
// A timer may fire a little early: a coarse one by up to 5 % of its interval, one on Windows at
// a tick of its clock, which may be 15.6 ms apart.
constexpr qint64 kEarliest = kInterval * 3 / 4;
// Long enough for five more calls of a timer that repeats.
constexpr int kQuietAfter = 300;

// Holds the thread, without running the event loop, until `clock` reads `milliseconds`.
void BusyWaitUntil(const QElapsedTimer& clock, qint64 milliseconds)
{
    while (clock.elapsed() < milliseconds) {
    }
}

} // namespace

class TimerTest : public QObject {
    Q_OBJECT

private slots:
    void callsOnceAfterTheLastStart_data();
    void callsOnceAfterTheLastStart();
};

void TimerTest::callsOnceAfterTheLastStart_data()
{
    // When the starts after the first one are made, in ms after it.
    QTest::addColumn<QList<int>>("restarts");
    QTest::newRow("one start") << QList<int>{};
    QTest::newRow("a restart at 40 ms") << QList<int>{40};
    QTest::newRow("restarts every 20 ms for 100 ms") << QList<int>{20, 40, 60, 80, 100};
}

void TimerTest::callsOnceAfterTheLastStart()
{
    QFETCH(QList<int>, restarts);
    TForm form("Form1");
    TTimer timer(form, "Timer1");
    timer.SetInterval(kInterval);
    int calls = 0;
    qint64 calledAt = -1;
    QElapsedTimer clock;
    timer.OnTimer = [&](TTimer& sender) {
        QCOMPARE(&sender, &timer);
        ++calls;
        calledAt = clock.elapsed();
    };
    clock.start();
    timer.Start();
    qint64 lastStart = 0;
    for (const int at : restarts) {
        BusyWaitUntil(clock, at);
        lastStart = clock.elapsed();
        timer.Start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10'000);
    QVERIFY2(calledAt - lastStart >= kEarliest,
             qPrintable(QString("called %1 ms after the last start").arg(calledAt - lastStart)));
    QTest::qWait(kQuietAfter);
    QCOMPARE(calls, 1);
}

QTEST_MAIN(TimerTest)
#include "timer_test.moc"
