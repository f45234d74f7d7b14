// A request, and an edit in a field, that cannot get memory, in the window. This executable replaces the global
// operator new (support/failing_allocations.h) so that, while armed, every allocation of at
// least a given size fails as it does when memory runs out: small ones, such as those of the
// report, still succeed.

#include "support/failing_allocations.h"
#include "support/report_probe.h"
#include "editor/line_editor.h"
#include "window/form1.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void failedRequestIsReported_data();
    void failedRequestIsReported();
    void failedEditIsReported_data();
    void failedEditIsReported();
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

void OutOfMemoryTest::failedEditIsReported_data()
{
    // Each key below, on the 1 MB text of Edit1, needs a block of about that size.
    QTest::addColumn<QString>("prepare"); // keys before, with memory
    QTest::addColumn<QString>("key");     // the key that fails, then works
    QTest::addColumn<std::string>("after");
    const std::string big(1024 * 1024, '7');
    QTest::newRow("typing over the whole text") << "Ctrl+A"
                                                << "X" << std::string("x");
    QTest::newRow("paste of a long text") << "End"
                                          << "Ctrl+V" << big + std::string(300 * 1024, '5');
    QTest::newRow("undo of the whole text deleted") << "Ctrl+A,Delete"
                                                    << "Ctrl+Z" << big;
}

// The field keeps its text, the report comes, and once memory is back the same key works.
void OutOfMemoryTest::failedEditIsReported()
{
    QFETCH(QString, prepare);
    QFETCH(QString, key);
    QFETCH(std::string, after);
    const std::string big(1024 * 1024, '7');
    auto form = std::make_unique<TForm1>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form->Handle()));
    form->Edit1.SetText(big);
    auto* field = form->Handle()->findChild<LineEditor*>("Edit1");
    QVERIFY(field != nullptr);
    field->setFocus();
    for (const QString& step : prepare.split(',')) {
        QTest::keySequence(field, QKeySequence(step));
    }
    const std::string before = form->Edit1.Text();
    QGuiApplication::clipboard()->setText(QString(300 * 1024, '5'));
    const auto press = [&] {
        if (key.size() == 1) {
            QTest::keyClick(field, key.at(0).toLower().toLatin1());
        } else {
            QTest::keySequence(field, QKeySequence(key));
        }
    };
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    {
        const FailingAllocations failing(256 * 1024);
        press();
    }
    QVERIFY(seen.has_value());
    QCOMPARE(seen->text, QString("Out of memory."));
    QVERIFY(form->Edit1.Text() == before);
    QVERIFY(form->Handle()->isVisible());
    QGuiApplication::clipboard()->setText(QString(300 * 1024, '5')); // the report copied itself
    press();
    QCOMPARE(form->Edit1.Text().size(), after.size());
    QVERIFY(form->Edit1.Text() == after);
}

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
