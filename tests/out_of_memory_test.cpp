// A request, and an edit in a field, that cannot get memory, in the window. This executable
// replaces the global operator new (support/failing_allocations.h) so that, while armed, every
// allocation of at least a given size fails as it does when memory runs out: small ones, such as
// those of the report, still succeed. Armed with a budget instead, an allocation fails when it
// would take what operator new has handed out, plus the blocks the tree logic keeps for its next
// request, past the budget: so the kept blocks take memory from everything else, as they take
// address space under a limit. Last, a click has each of its allocations made to fail in turn
// (support/allocation_walk.h).

#include "editor/line_editor.h"
#include "support/allocation_walk.h"
#include "support/failing_allocations.h"
#include "support/report_probe.h"
#include "support/tree_text.h"
#include "tree/blocks.h"
#include "tree/comparison.h"
#include "window/form1.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void failedRequestIsReported_data();
    void failedRequestIsReported();
    void keptBlocksGoBackWhenMemoryRunsOut_data();
    void keptBlocksGoBackWhenMemoryRunsOut();
    void failedEditIsReported_data();
    void failedEditIsReported();
    void everyAllocationOfAClick_data();
    void everyAllocationOfAClick();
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

void OutOfMemoryTest::keptBlocksGoBackWhenMemoryRunsOut_data()
{
    // A first text of 400 kB reserves a sequence of 800 kB, below the size of the blocks the
    // cache keeps, so it comes through operator new; one of 1.6 MB is too long to read.
    QTest::addColumn<std::size_t>("pairs");
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("editAfterwards");
    for (const bool edit : {false, true}) {
        const char* after = edit ? "an edit that fits succeeds" : "the cache is empty";
        QTest::addRow("after a failed request (reading the field), %s", after)
            << std::size_t{400'000} << true << edit;
        QTest::addRow("after a failed request (the sequence of the text), %s", after)
            << std::size_t{100'000} << true << edit;
    }
    QTest::newRow("with no request, an edit that fits only in the kept blocks succeeds")
        << std::size_t{100'000} << false << true;
}

void OutOfMemoryTest::keptBlocksGoBackWhenMemoryRunsOut()
{
    QFETCH(std::size_t, pairs);
    QFETCH(bool, request);
    QFETCH(bool, editAfterwards);
    constexpr std::size_t kRoom = 1'000'000;
    std::string first;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        first += "5 0 ";
    }
    auto form = std::make_unique<TForm1>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form->Handle()));
    // The window's own timer gives the kept blocks back a while after a click; held off here,
    // so that only the failure can.
    auto* timer = form->Handle()->findChild<QTimer*>("Timer1");
    QVERIFY(timer != nullptr);
    timer->setInterval(3'600'000);
    form->Edit1.SetText(first);
    // A space typed after the first number leaves the text in two pieces, so that the request
    // copies it, as it does after any edit inside a text.
    auto* edit1 = static_cast<LineEditor*>(form->Edit1.Handle());
    edit1->setCursorPosition(1);
    edit1->insert(" ");
    form->Edit2.SetText("5 0");
    // An earlier request leaves its blocks kept, far more than the room left.
    QCOMPARE(RunComparison(ChainText(300'000), ChainText(300'000, true)), std::string("1 -300001"));
    QVERIFY(CachedBlockBytes() > 8 * kRoom);
    // Twice the room, and more with its undo record.
    const std::string pasted(2 * kRoom, '7');
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    std::optional<ReportSeen> seen;
    if (request) {
        DismissNextReport(seen);
    }
    std::optional<AllocationBudget> limited;
    limited.emplace(kRoom, CachedBlockBytes);
    if (request) {
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(seen.has_value());
        QCOMPARE(seen->text, QString("Out of memory."));
    }
    if (!editAfterwards) {
        QCOMPARE(CachedBlockBytes(), std::size_t{0});
        return;
    }
    // A paste that fits only in what the cache held. (Qt's strings come from malloc, not
    // operator new, so the clipboard's copy is free.)
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    // A failed paste shows the report; it is dismissed and noted.
    QString reported;
    {
        const ClosingReports closing(reported);
        auto* field = form->Handle()->findChild<QWidget*>("Edit2");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keySequence(field, QKeySequence::Paste);
    }
    limited.reset();
    QCOMPARE(reported, QString());
    QCOMPARE(form->Edit2.Text(), pasted);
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

Q_DECLARE_METATYPE(Failing)

void OutOfMemoryTest::everyAllocationOfAClick_data()
{
    QTest::addColumn<std::string>("first");
    QTest::addColumn<std::string>("second");
    QTest::addColumn<Failing>("failing");
    const std::tuple<const char*, std::string, std::string> rows[] = {
        {"an exchange", "1 2 2 0 3 0", "1 2 3 0 2 0"},
        {"an extra leaf", "1 2 2 0 3 0", "1 3 2 0 3 0 4 0"},
        {"a bad number", "1 2 2 0 3 0", "1 1 abc 0"},
    };
    for (const auto& [name, first, second] : rows) {
        QTest::addRow("%s, one allocation failing", name) << first << second << Failing::Once;
        QTest::addRow("%s, failing from then on", name) << first << second << Failing::FromThenOn;
    }
}

// The click's handler, from reading the fields to writing the hint, runs with each of its
// allocations failing in turn (what Qt does around it, to deliver the click, is left alone):
// after each failure the report says "Out of memory.", both fields hold their texts, and the
// next click answers as one that never failed. A failure that an edit of a field gets over,
// through the memory relief, leaves the click's answer whole.
void OutOfMemoryTest::everyAllocationOfAClick()
{
    QFETCH(std::string, first);
    QFETCH(std::string, second);
    QFETCH(Failing, failing);
    auto form = std::make_unique<TForm1>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(form->Handle()));
    form->Edit1.SetText(first);
    form->Edit2.SetText(second);
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    auto* edit1 = form->Handle()->findChild<LineEditor*>("Edit1");
    auto* edit2 = form->Handle()->findChild<LineEditor*>("Edit2");
    auto* edit3 = form->Handle()->findChild<LineEditor*>("Edit3");
    QVERIFY(button != nullptr && edit1 != nullptr && edit2 != nullptr && edit3 != nullptr);
    const auto marksOf = [](const LineEditor* field) {
        QList<std::size_t> ends;
        for (const TextMark& mark : field->marks()) {
            ends << mark.begin << mark.end << std::size_t(mark.role);
        }
        return ends;
    };
    // A click, and what it showed: its report's text (the report closed), its line, the hint,
    // the marks.
    QString reported;
    const auto click = [&] {
        form->Edit3.SetText("before");
        reported.clear();
        const ClosingReports closing(reported);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const auto shown = [&] {
        return std::tuple(reported, form->Edit3.Text(), edit3->toolTip(), marksOf(edit1),
                          marksOf(edit2));
    };
    click();
    const auto expected = shown();

    const std::function<void(TControl&)> original = form->Button1.OnClick;
    std::size_t armAt = 0;
    std::size_t asked = 0;
    const auto armed = [&](TControl& sender) {
        const FailingNthAllocation failingFrom(armAt, failing);
        const auto count = qScopeGuard([&] { asked = FailingNthAllocation::Asked(); });
        original(sender);
    };
    std::size_t allocations = 0;
    int gotOver = 0;
    for (armAt = 1;; ++armAt) {
        form->Button1.OnClick = armed;
        click();
        form->Button1.OnClick = original;
        if (asked < armAt) { // the click ran whole
            allocations = armAt - 1;
            QVERIFY(shown() == expected);
            break;
        }
        const QByteArray where = QString("allocation %1 failing").arg(armAt).toUtf8();
        QVERIFY2(form->Edit1.Text() == first, where.constData());
        QVERIFY2(form->Edit2.Text() == second, where.constData());
        if (reported.isEmpty()) {
            // Got over: a field's edit asked the memory relief and tried once more.
            ++gotOver;
            QVERIFY2(shown() == expected, where.constData());
            continue;
        }
        QVERIFY2(reported == "Out of memory.", (where + ": " + reported.toUtf8()).constData());
        click();
        QVERIFY2(shown() == expected, where.constData());
    }
    qInfo("%zu allocations walked, %d of whose failures the click got over", allocations, gotOver);
}

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
