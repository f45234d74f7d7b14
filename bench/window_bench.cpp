// The window with large texts: a click from the button to the result in Edit3, against
// RunComparison alone on the same texts, and what a field costs to paint and to type into
// (a key and Backspace at the end of the text, each followed by a paint), and how soon the
// error report for a long token is up.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "support/tree_text.h"
#include "tree/comparison.h"
#include "window/form1.h"

#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <benchmark/benchmark.h>

namespace {

// Two chains of about `megabytes` MB of text each, the second with one leaf more.
struct LargeTexts {
    std::string first;
    std::string second;
};

const LargeTexts& TextsOf(int megabytes)
{
    static std::map<int, LargeTexts> made;
    auto [entry, added] = made.try_emplace(megabytes);
    if (added) {
        // A chain node takes about eight characters at these sizes.
        const auto nodes = static_cast<std::size_t>(megabytes) * 1'000'000 / 8;
        entry->second = {ChainText(nodes), ChainText(nodes, true)};
    }
    return entry->second;
}

struct Window {
    TForm1 form;
    QLineEdit* Field(const char* name) { return form.Handle()->findChild<QLineEdit*>(name); }
};

std::unique_ptr<Window> OpenWindow(const LargeTexts& texts)
{
    auto window = std::make_unique<Window>();
    window->form.Show();
    window->Field("Edit1")->setText(QString::fromStdString(texts.first));
    window->Field("Edit2")->setText(QString::fromStdString(texts.second));
    return window;
}

void ClickToResult(benchmark::State& state)
{
    const LargeTexts& texts = TextsOf(static_cast<int>(state.range(0)));
    const auto window = OpenWindow(texts);
    auto* button = window->form.Handle()->findChild<QPushButton*>("Button1");
    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    if (window->Field("Edit3")->text().isEmpty()) {
        state.SkipWithError("no result");
    }
}

void RunComparisonAlone(benchmark::State& state)
{
    const LargeTexts& texts = TextsOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunComparison(texts.first, texts.second));
    }
}

void PaintField(benchmark::State& state)
{
    const auto window = OpenWindow(TextsOf(static_cast<int>(state.range(0))));
    QLineEdit* field = window->Field("Edit1");
    for (auto _ : state) {
        // Renders the field as a repaint would, also where the platform shows nothing.
        benchmark::DoNotOptimize(field->grab());
    }
}

void TypeAtTheEnd(benchmark::State& state)
{
    const auto window = OpenWindow(TextsOf(static_cast<int>(state.range(0))));
    QLineEdit* field = window->Field("Edit1");
    field->setFocus();
    field->end(false);
    for (auto _ : state) {
        QTest::keyClick(field, Qt::Key_0);
        QTest::keyClick(field, Qt::Key_Backspace);
        benchmark::DoNotOptimize(field->grab());
    }
}

// A click on a token of `megabytes` MB until the error report is up; a timer inside the
// report's loop dismisses it as soon as it is active.
void ErrorReportAppears(benchmark::State& state)
{
    const auto window =
        OpenWindow({std::string(static_cast<std::size_t>(state.range(0)) * 1'000'000, '7'), ""});
    auto* button = window->form.Handle()->findChild<QPushButton*>("Button1");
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

BENCHMARK(ClickToResult)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunComparisonAlone)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PaintField)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypeAtTheEnd)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ErrorReportAppears)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
