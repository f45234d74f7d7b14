// The window with large texts, and its single-line field side by side with QLineEdit.
//
// Each field benchmark runs once with a QLineEdit and once with a LineEditor, each put in the
// window where Edit1 stands (same size, same font; Edit1 itself is hidden) and focused: set
// the text and paint; paint alone; a key and a Backspace at the end and in the middle of the
// text, every key followed by a paint; select all, paint and copy; what the field holds per
// character of its text; and the CPU the process takes over two seconds of idle event loop
// with the focus in the field. Every paint renders the whole field with grab(), as a repaint
// would, also where the platform shows nothing. Key and shortcut events go through
// QApplication as the user's would.
//
// The texts are chain trees of 100 kB to 100 MB. QLineEdit lays out and paints its whole text
// on every paint (0.2 to 0.3 s per MB here), so a single iteration at 100 MB would take half a
// minute or more and several GB: QLineEdit runs up to 10 MB only.
//
// Then the window itself: a click on Button1 until Edit3 shows the line and both fields show
// their marks, against RunComparison alone on the same texts; the same click on texts of a few
// characters, for what a click costs besides; the click on texts that differ in one place and in
// 1,000 (converted JSON records), each told in the list of every difference, and F8's step to the
// next of them; and how soon the error report for a long token is up.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "editor/line_editor.h"
#include "explain/where.h"
#include "process.h"
#include "shapes.h"
#include "support/tree_text.h"
#include "tree/comparison.h"
#include "widget_benchmarks.h"
#include "window/form1.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <benchmark/benchmark.h>

namespace {

// Two chain trees of at least `kilobytes` kB of text each, the second with one leaf more.
struct LargeTexts {
    std::string first;
    std::string second;
};

// The nodes a chain needs for `bytes` of text: node k takes its digits and " 1 ".
std::size_t ChainNodesFor(std::size_t bytes)
{
    std::size_t nodes = 0;
    std::size_t length = 0;
    while (length < bytes) {
        ++nodes;
        length += std::to_string(nodes).size() + 3;
    }
    return nodes;
}

const LargeTexts& TextsOf(std::int64_t kilobytes)
{
    static std::map<std::int64_t, LargeTexts> made;
    auto [entry, added] = made.try_emplace(kilobytes);
    if (added) {
        const std::size_t nodes = ChainNodesFor(static_cast<std::size_t>(kilobytes) * 1000);
        entry->second = {ChainText(nodes), ChainText(nodes, true)};
    }
    return entry->second;
}

const std::string& FieldText(const benchmark::State& state)
{
    return TextsOf(state.range(0)).first;
}

// The two fields behind one set of benchmarks.
void Prepare(QLineEdit& field)
{
    field.setMaxLength(INT_MAX); // QLineEdit cuts its text to 32767 characters by default
}
void Prepare(LineEditor& /*field*/) {}

void SetFieldText(QLineEdit& field, const std::string& text)
{
    field.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
void SetFieldText(LineEditor& field, const std::string& text)
{
    field.setText(text);
}

std::size_t FieldSize(const QLineEdit& field)
{
    return static_cast<std::size_t>(field.text().toUtf8().size());
}
std::size_t FieldSize(const LineEditor& field)
{
    return field.buffer().size();
}

// Both texts are ASCII, so a byte offset is also a QLineEdit position.
void MoveCursor(QLineEdit& field, std::size_t position)
{
    field.setCursorPosition(static_cast<int>(position));
}
void MoveCursor(LineEditor& field, std::size_t position)
{
    field.setCursorPosition(position);
}

void WaitUntilActive(QWidget* window)
{
    if (!QTest::qWaitForWindowActive(window)) {
        qFatal("the window did not become active");
    }
}

// The window, shown and active, with a `Field` in place of Edit1 that has the focus.
template <class Field>
struct FieldInWindow {
    TForm1 form;
    Field* field = nullptr;

    FieldInWindow()
    {
        QWidget* edit1 = form.Edit1.Handle();
        field = new Field(form.Handle());
        Prepare(*field);
        field->setGeometry(edit1->geometry());
        edit1->hide();
        form.Show();
        WaitUntilActive(form.Handle());
        field->setFocus();
        QApplication::processEvents();
    }
};

template <class Field>
std::unique_ptr<FieldInWindow<Field>> OpenField(const std::string& text)
{
    auto window = std::make_unique<FieldInWindow<Field>>();
    SetFieldText(*window->field, text);
    benchmark::DoNotOptimize(window->field->grab());
    QApplication::processEvents();
    return window;
}

template <class Field>
void SetTextAndPaint(benchmark::State& state)
{
    const LargeTexts& texts = TextsOf(state.range(0));
    const auto window = OpenField<Field>("");
    bool second = false;
    for (auto _ : state) {
        // The two texts differ, so no iteration sets the text the field already holds.
        SetFieldText(*window->field, second ? texts.second : texts.first);
        benchmark::DoNotOptimize(window->field->grab());
        second = !second;
    }
    if (FieldSize(*window->field) != (second ? texts.first : texts.second).size()) {
        state.SkipWithError("the field lost text");
    }
    state.counters["bytes"] = static_cast<double>(texts.first.size());
}

template <class Field>
void Paint(benchmark::State& state)
{
    const auto window = OpenField<Field>(FieldText(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(window->field->grab());
    }
}

// One iteration is one key with its paint: a digit typed, then a Backspace that takes it away.
template <class Field>
void KeyAndPaint(benchmark::State& state, bool atTheEnd)
{
    const std::string& text = FieldText(state);
    const auto window = OpenField<Field>(text);
    Field& field = *window->field;
    MoveCursor(field, atTheEnd ? text.size() : text.size() / 2);
    bool typed = false;
    const std::size_t layoutsBefore = LineEditor::layoutsMade();
    for (auto _ : state) {
        QTest::keyClick(&field, typed ? Qt::Key_Backspace : Qt::Key_0);
        benchmark::DoNotOptimize(field.grab());
        typed = !typed;
    }
    if (FieldSize(field) != text.size() + (typed ? 1 : 0)) {
        state.SkipWithError("the keys did not reach the field");
    }
    // QLineEdit keeps no count of its layouts.
    if constexpr (std::is_same_v<Field, LineEditor>) {
        state.counters["layouts_per_key"] =
            static_cast<double>(LineEditor::layoutsMade() - layoutsBefore) /
            static_cast<double>(state.iterations());
    }
}

template <class Field>
void KeyAtTheEnd(benchmark::State& state)
{
    KeyAndPaint<Field>(state, true);
}

template <class Field>
void KeyInTheMiddle(benchmark::State& state)
{
    KeyAndPaint<Field>(state, false);
}

// One iteration is two far jumps, each with its paint: Home, then End.
template <class Field>
void HomeEndAndPaint(benchmark::State& state)
{
    const auto window = OpenField<Field>(FieldText(state));
    Field& field = *window->field;
    for (auto _ : state) {
        QTest::keyClick(&field, Qt::Key_Home);
        benchmark::DoNotOptimize(field.grab());
        QTest::keyClick(&field, Qt::Key_End);
        benchmark::DoNotOptimize(field.grab());
    }
}

// As HomeEndAndPaint, but the second jump is setCursorPosition to a marked token 40 bytes
// before the end, as the window shows a place it found.
void CursorToMarkAndPaint(benchmark::State& state)
{
    const std::string& text = FieldText(state);
    const auto window = OpenField<LineEditor>(text);
    LineEditor& field = *window->field;
    const std::size_t begin = text.rfind(' ', text.size() - 40) + 1;
    const std::size_t end = text.find(' ', begin);
    field.setMarks({{begin, end, TextMarkRole::Place}});
    for (auto _ : state) {
        field.setCursorPosition(0);
        benchmark::DoNotOptimize(field.grab());
        field.setCursorPosition(begin);
        benchmark::DoNotOptimize(field.grab());
    }
    if (field.characterRect(begin).isEmpty() || field.marks().size() != 1) {
        state.SkipWithError("the mark is not in view");
    }
}

template <class Field>
void SelectAllAndCopy(benchmark::State& state)
{
    const std::string& text = FieldText(state);
    const auto window = OpenField<Field>(text);
    Field& field = *window->field;
    for (auto _ : state) {
        QTest::keySequence(&field, QKeySequence::SelectAll);
        benchmark::DoNotOptimize(field.grab());
        QTest::keySequence(&field, QKeySequence::Copy);
    }
    if (QApplication::clipboard()->text().size() != static_cast<qsizetype>(text.size())) {
        state.SkipWithError("the copy is not the whole text");
    }
    QApplication::clipboard()->clear();
}

// What setting the text, painting and typing a key adds to the heap, per byte of text (the
// texts are ASCII: per character). The source text is made before the first reading.
template <class Field>
void HeldPerCharacter(benchmark::State& state)
{
    const std::string& text = FieldText(state);
    double held = 0.0;
    for (auto _ : state) {
        const auto window = OpenField<Field>("");
        const double before = HeapInUse();
        SetFieldText(*window->field, text);
        benchmark::DoNotOptimize(window->field->grab());
        QTest::keyClick(window->field, Qt::Key_0);
        benchmark::DoNotOptimize(window->field->grab());
        QApplication::processEvents();
        held = HeapInUse() - before;
    }
    state.counters["bytes_per_char"] = held / static_cast<double>(text.size());
}

// Counts the paints of a widget and the widest area one of them covered.
class PaintWatch : public QObject {
public:
    int paints = 0;
    int widest = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            widest = std::max(widest, static_cast<QPaintEvent*>(event)->rect().width());
        }
        return QObject::eventFilter(watched, event);
    }
};

// The process's CPU time over two seconds of event loop with the focus in the field, nobody
// touching it; its paints show that the cursor blinks meanwhile.
template <class Field>
void IdleWithFocus(benchmark::State& state)
{
    const auto window = OpenField<Field>(FieldText(state));
    PaintWatch watch;
    window->field->installEventFilter(&watch);
    constexpr int kIdleMilliseconds = 2000;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(kIdleMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        cpu = ProcessCpuSeconds() - before;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    window->field->removeEventFilter(&watch);
    // Of the loop's own time, which a paint may stretch beyond the two seconds.
    state.counters["cpu_percent"] = cpu * 100.0 / wall;
    state.counters["paints"] = watch.paints;
    state.counters["widest_paint_px"] = watch.widest;
}

// The window with both texts of `kilobytes` kB in Edit1 and Edit2.
std::unique_ptr<TForm1> OpenWindow(const LargeTexts& texts)
{
    auto form = std::make_unique<TForm1>();
    form->Show();
    WaitUntilActive(form->Handle());
    form->Edit1.SetText(texts.first);
    form->Edit2.SetText(texts.second);
    form->Handle()->repaint();
    return form;
}

// From the press on the button until the window has painted what the click changed: Edit3
// with its line, and Edit1 and Edit2 scrolled to their marks and painted with them. Each click
// starts with the focus in Edit1 and both fields' cursors at their start, so that every click
// scrolls them to the place. Between the clicks, untimed, RunComparison runs alone on the same
// texts, so that the ratio of the two compares them under the same load of a shared machine;
// before it, RunComparisonWithPlaces, the click's own request, so that `twin_ratio` tells what
// of the click's ratio the request takes and what the window adds.
void ClickAndPaint(benchmark::State& state, const LargeTexts& texts, const std::string& line)
{
    const auto form = OpenWindow(texts);
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    auto* edit1 = static_cast<LineEditor*>(form->Edit1.Handle());
    auto* edit2 = static_cast<LineEditor*>(form->Edit2.Handle());
    PaintWatch edit3;
    PaintWatch marked1;
    PaintWatch marked2;
    form->Edit3.Handle()->installEventFilter(&edit3);
    edit1->installEventFilter(&marked1);
    edit2->installEventFilter(&marked2);
    std::chrono::duration<double> alone{};
    std::chrono::duration<double> clicks{};
    std::chrono::duration<double> twin{};
    std::size_t layouts = 0;
    bool allPainted = true;
    for (auto _ : state) {
        state.PauseTiming();
        const auto twinStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunComparisonWithPlaces(texts.first, texts.second));
        twin += std::chrono::steady_clock::now() - twinStart;
        const auto before = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
        alone += std::chrono::steady_clock::now() - before;
        form->Edit3.SetText("");
        edit1->setCursorPosition(0);
        edit2->setCursorPosition(0);
        edit1->setFocus();
        QApplication::processEvents();
        edit3.paints = 0;
        marked1.paints = 0;
        marked2.paints = 0;
        const std::size_t layoutsBefore = LineEditor::layoutsMade();
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        clicks += std::chrono::steady_clock::now() - start;
        layouts += LineEditor::layoutsMade() - layoutsBefore;
        allPainted = allPainted && edit3.paints > 0 && marked1.paints > 0 && marked2.paints > 0;
    }
    form->Edit3.Handle()->removeEventFilter(&edit3);
    edit1->removeEventFilter(&marked1);
    edit2->removeEventFilter(&marked2);
    if (form->Edit3.Text() != line || !allPainted) {
        state.SkipWithError("Edit3 does not show the line, or a field was not painted");
    }
    const bool inView = !edit1->marks().empty() && !edit2->marks().empty() &&
                        !edit1->characterRect(edit1->marks().front().begin).isEmpty() &&
                        !edit2->characterRect(edit2->marks().front().begin).isEmpty();
    if (!inView) {
        state.SkipWithError("a field's mark is not in view");
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["run_comparison_ms"] = alone.count() * 1000.0 / runs;
    state.counters["ratio"] = clicks.count() / alone.count();
    state.counters["twin_ratio"] = twin.count() / alone.count();
    state.counters["layouts_per_click"] = static_cast<double>(layouts) / runs;
}

void ClickToResult(benchmark::State& state)
{
    const auto nodes = ChainNodesFor(static_cast<std::size_t>(state.range(0)) * 1000);
    ClickAndPaint(state, TextsOf(state.range(0)), "1 -" + std::to_string(nodes + 1));
}

// The same where the second chain has, at its bottom, a repeated leaf that the rule matches by
// its label and does not name: the click also walks both chains to where they first part, at
// their very end.
void ClickOnUnnamedDifference(benchmark::State& state)
{
    static std::map<std::int64_t, LargeTexts> made;
    auto [entry, added] = made.try_emplace(state.range(0));
    if (added) {
        const auto nodes = ChainNodesFor(static_cast<std::size_t>(state.range(0)) * 1000);
        std::string second = ChainText(nodes - 1);
        second.back() = '2';
        second += ' ' + std::to_string(nodes) + " 0 " + std::to_string(nodes) + " 0";
        entry->second = {ChainText(nodes), std::move(second)};
    }
    ClickAndPaint(state, entry->second, "1");
}

// What a click costs beside the comparison: the same with two texts of a few characters.
void ClickOnShortTexts(benchmark::State& state)
{
    ClickAndPaint(state, {"1 2 2 0 3 0", "1 2 3 0 2 0"}, "1 2 3");
}

// The converted JSON records of about `kilobytes` kB of text (bench/shapes.h, about 6 bytes a
// node) that differ in `differences` places, 1 or 1,000.
const ShapeTexts& RecordsOf(std::int64_t kilobytes, std::int64_t differences)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, ShapeTexts> made;
    auto [entry, added] = made.try_emplace({kilobytes, differences});
    if (added) {
        entry->second = MakeShapeTexts(differences == 1 ? "records-1" : "records-1000",
                                       static_cast<std::size_t>(kilobytes) * 1000 / 6);
    }
    return entry->second;
}

// The click on records that differ in one place and in 1,000, the list of every difference
// found, marked and told: against RunComparison as ClickToResult is.
void ClickOnDifferences(benchmark::State& state)
{
    const ShapeTexts& texts = RecordsOf(state.range(0), state.range(1));
    ClickAndPaint(state, {texts.first, texts.second}, texts.line);
    state.counters["differences"] = static_cast<double>(state.range(1));
}

// F8 in Edit3 after such a click: the step to the next entry, until both fields have scrolled
// to it and painted it and Edit3's hint says it.
void StepToTheNextDifference(benchmark::State& state)
{
    const ShapeTexts& records = RecordsOf(state.range(0), state.range(1));
    const auto form = OpenWindow({records.first, records.second});
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    QWidget* edit3 = form->Edit3.Handle();
    auto* edit1 = static_cast<LineEditor*>(form->Edit1.Handle());
    auto* edit2 = static_cast<LineEditor*>(form->Edit2.Handle());
    edit3->setFocus();
    QApplication::processEvents();
    PaintWatch marked1;
    PaintWatch marked2;
    edit1->installEventFilter(&marked1);
    edit2->installEventFilter(&marked2);
    bool allPainted = true;
    for (auto _ : state) {
        marked1.paints = 0;
        marked2.paints = 0;
        const std::size_t before = edit1->cursorPosition();
        QTest::keyClick(edit3, Qt::Key_F8);
        QApplication::processEvents();
        allPainted = allPainted && marked1.paints > 0 && marked2.paints > 0 &&
                     (state.range(1) == 1 || edit1->cursorPosition() != before);
    }
    edit1->removeEventFilter(&marked1);
    edit2->removeEventFilter(&marked2);
    if (!allPainted || edit1->marks().size() != static_cast<std::size_t>(state.range(1))) {
        state.SkipWithError("a step did not move both fields to the next difference");
    }
    state.counters["differences"] = static_cast<double>(state.range(1));
}

void DifferenceSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"kB", "differences"});
    for (const std::int64_t kilobytes : {1'000, 10'000, 100'000}) {
        benchmark->Args({kilobytes, 1})->Args({kilobytes, 1'000});
    }
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void RunComparisonAlone(benchmark::State& state)
{
    const LargeTexts& texts = TextsOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
    }
}

// A click on a token of `megabytes` MB until the error report is up; a timer inside the
// report's loop dismisses it as soon as it is active.
void ErrorReportAppears(benchmark::State& state)
{
    const auto form =
        OpenWindow({std::string(static_cast<std::size_t>(state.range(0)) * 1'000'000, '7'), ""});
    auto* button = form->Handle()->findChild<QPushButton*>("Button1");
    for (auto _ : state) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                box != nullptr && box->isActiveWindow()) {
                box->accept();
            }
        });
        poll.start(1);
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void EditorSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("kB")->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(100'000);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void QLineEditSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("kB")->Arg(100)->Arg(1'000)->Arg(10'000);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void EditorSizesOnce(benchmark::internal::Benchmark* benchmark)
{
    EditorSizes(benchmark);
    benchmark->Iterations(1);
}

void QLineEditSizesOnce(benchmark::internal::Benchmark* benchmark)
{
    QLineEditSizes(benchmark);
    benchmark->Iterations(1);
}

BENCHMARK_TEMPLATE(SetTextAndPaint, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(SetTextAndPaint, LineEditor)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(Paint, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(Paint, LineEditor)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(KeyAtTheEnd, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(KeyAtTheEnd, LineEditor)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(KeyInTheMiddle, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(KeyInTheMiddle, LineEditor)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(HomeEndAndPaint, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(HomeEndAndPaint, LineEditor)->Apply(EditorSizes);
BENCHMARK(CursorToMarkAndPaint)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(SelectAllAndCopy, QLineEdit)->Apply(QLineEditSizes);
BENCHMARK_TEMPLATE(SelectAllAndCopy, LineEditor)->Apply(EditorSizes);
BENCHMARK_TEMPLATE(HeldPerCharacter, QLineEdit)->Apply(QLineEditSizesOnce);
BENCHMARK_TEMPLATE(HeldPerCharacter, LineEditor)->Apply(EditorSizesOnce);
BENCHMARK_TEMPLATE(IdleWithFocus, QLineEdit)->Apply(QLineEditSizesOnce);
BENCHMARK_TEMPLATE(IdleWithFocus, LineEditor)->Apply(EditorSizesOnce);

BENCHMARK(ClickToResult)->Apply(EditorSizes);
BENCHMARK(ClickOnUnnamedDifference)->Apply(EditorSizes);
BENCHMARK(ClickOnDifferences)->Apply(DifferenceSizes);
BENCHMARK(StepToTheNextDifference)->Apply(DifferenceSizes);
BENCHMARK(RunComparisonAlone)->Apply(EditorSizes);
BENCHMARK(ClickOnShortTexts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ErrorReportAppears)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const auto application = StartWidgetBenchmarks(argc, argv);
    benchmark::AddCustomContext("QLineEdit", "up to 10 MB: one paint of 100 MB takes half a "
                                             "minute or more");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
