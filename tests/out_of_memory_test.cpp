// A request that cannot get memory, in the window. This executable replaces the global
// operator new so that, while armed, every allocation of at least a given size fails as it does
// when memory runs out: small ones, such as those of the report, still succeed. Armed with a
// budget instead, an allocation fails when it would take the bytes that operator new has handed
// out, plus the blocks the tree logic keeps for its next request, past the budget: so the kept
// blocks take memory from everything else, as they take address space under a limit.

#include "support/report_probe.h"
#include "support/tree_text.h"
#include "tree/blocks.h"
#include "tree/comparison.h"
#include "window/form1.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// 0: disarmed; otherwise the size from which allocations fail.
std::atomic<std::size_t> failFrom{0};
// 0: disarmed; otherwise the bytes that handed-out and kept memory may not pass.
std::atomic<std::size_t> budget{0};
// What operator new has handed out and not yet taken back, in usable bytes.
std::atomic<std::size_t> handedOut{0};

void* Allocate(std::size_t size)
{
    const std::size_t limit = failFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit) {
        return nullptr;
    }
    // The cache exists by the time a budget is armed, so asking it allocates nothing.
    const std::size_t most = budget.load(std::memory_order_relaxed);
    if (most != 0 && handedOut.load(std::memory_order_relaxed) + CachedBlockBytes() + size > most) {
        return nullptr;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        handedOut.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed);
    }
    return memory;
}

void Free(void* memory)
{
    if (memory != nullptr) {
        handedOut.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    }
    std::free(memory);
}

// Arms the failure for the lifetime of the object.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t from) { failFrom = from; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations() { failFrom = 0; }
};

// Arms the budget for the lifetime of the object: what is handed out and kept now, and `room`.
class AllocationBudget {
public:
    explicit AllocationBudget(std::size_t room) { budget = handedOut + CachedBlockBytes() + room; }
    AllocationBudget(const AllocationBudget&) = delete;
    AllocationBudget& operator=(const AllocationBudget&) = delete;
    ~AllocationBudget() { budget = 0; }
};

} // namespace

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    Free(memory);
}

void operator delete[](void* memory) noexcept
{
    Free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    Free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void failedRequestIsReported_data();
    void failedRequestIsReported();
    void failedRequestLeavesNothingBehind_data();
    void failedRequestLeavesNothingBehind();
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

void OutOfMemoryTest::failedRequestLeavesNothingBehind_data()
{
    // A first text of 400 kB reserves a sequence of 800 kB, below the size of the blocks the
    // cache keeps, so it comes through operator new; one of 1.6 MB is too long to read.
    QTest::addColumn<std::size_t>("pairs");
    QTest::addColumn<bool>("editAfterwards");
    for (const bool edit : {false, true}) {
        const char* after = edit ? "an edit that fits succeeds" : "the cache is empty";
        QTest::addRow("after a failed request (reading the field), %s", after)
            << std::size_t{400'000} << edit;
        QTest::addRow("after a failed request (the sequence of the text), %s", after)
            << std::size_t{100'000} << edit;
    }
}

void OutOfMemoryTest::failedRequestLeavesNothingBehind()
{
    QFETCH(std::size_t, pairs);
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
    form->Edit2.SetText("5 0");
    // An earlier request leaves its blocks kept, far more than the room left.
    QCOMPARE(RunComparison(ChainText(300'000), ChainText(300'000, true)),
             std::string("1 -300001"));
    QVERIFY(CachedBlockBytes() > 8 * kRoom);
    // Twice the room, and more with its undo record.
    const std::string pasted(2 * kRoom, '7');
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    std::optional<AllocationBudget> limited;
    limited.emplace(kRoom);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(seen->text, QString("Out of memory."));
    if (!editAfterwards) {
        QCOMPARE(CachedBlockBytes(), std::size_t{0});
        return;
    }
    // A paste that fits only in what the cache held. (Qt's strings come from malloc, not
    // operator new, so the clipboard's copy is free.)
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    // A failed paste shows the report; it is dismissed and counted.
    bool reported = false;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, &dismiss, [&reported] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            reported = true;
            box->reject();
        }
    });
    dismiss.start(10);
    auto* field = form->Handle()->findChild<QWidget*>("Edit2");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keySequence(field, QKeySequence::Paste);
    dismiss.stop();
    limited.reset();
    QVERIFY(!reported);
    QCOMPARE(form->Edit2.Text(), pasted);
}

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
