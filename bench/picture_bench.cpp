// The result field's hint with the picture of an answer, for every outcome that draws one: from
// the answer (its excerpt gathered by the request, untimed) until the hint is laid out and
// painted.
//
//   Picture/<outcome>/scale:<1|2>  the picture alone: made from the excerpt and the texts,
//                                  fitted to a full HD screen, laid out and painted into an
//                                  image of its size at that scale;
//   Hint/<outcome>                 the whole hint on Edit3 of the window: its sentence and
//                                  picture set, shown as the pointer resting there shows it,
//                                  and painted (grab()), as the screen's ratio gives it.
//
// The outcomes are those of the window's table on short texts, and the large pairs of
// bench/shapes.h that the target names: a chain of 10^7 nodes (its extra leaf 10^7 levels
// down), a star of 10^7 leaves (a relabelled leaf among them) and a random tree of 10^6 nodes
// (two labels exchanged deep inside). Their texts are made once; odd counts, empty texts and
// the same trees draw no picture and are left out. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "explain/where.h"
#include "forms/hint_picture.h"
#include "picture/tree_picture.h"
#include "shapes.h"
#include "widget_benchmarks.h"
#include "window/form1.h"
#include "window/sentence.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QToolTip>
#include <QtTest>
#include <benchmark/benchmark.h>

namespace {

struct Outcome {
    std::string name;
    std::string first;
    std::string second;
    Answer answer;
};

std::unique_ptr<Outcome> MakeOutcome(std::string name, std::string first, std::string second)
{
    auto outcome = std::make_unique<Outcome>();
    outcome->name = std::move(name);
    outcome->first = std::move(first);
    outcome->second = std::move(second);
    outcome->answer = RunComparisonWithPlaces(outcome->first, outcome->second);
    return outcome;
}

std::unique_ptr<Outcome> MakeShapeOutcome(const char* shape, std::size_t nodes, std::string name)
{
    ShapeTexts texts = MakeShapeTexts(shape, nodes);
    return MakeOutcome(std::move(name), std::move(texts.first), std::move(texts.second));
}

// Kept for the whole run: the large texts take a while to make and to compare.
std::vector<std::unique_ptr<Outcome>>& Outcomes()
{
    static std::vector<std::unique_ptr<Outcome>> outcomes;
    return outcomes;
}

void MakeOutcomes()
{
    auto& outcomes = Outcomes();
    outcomes.push_back(MakeOutcome("exchange", "1 2 2 0 3 0", "1 2 3 0 2 0"));
    outcomes.push_back(MakeOutcome("extra_leaf", "1 2 2 0 3 0", "1 3 2 0 3 0 4 0"));
    outcomes.push_back(MakeOutcome("not_balanced", "1 2 2 1 3 1 4 0 5 0", "5 0"));
    outcomes.push_back(MakeOutcome("ends_inside_tree", "5 0", "1 2 2 0"));
    outcomes.push_back(MakeOutcome("more_than_one_change", "1 2 2 0 2 0", "1 2 3 0 3 0"));
    outcomes.push_back(MakeShapeOutcome("chain", 10'000'000, "chain_10M"));
    outcomes.push_back(MakeShapeOutcome("star", 10'000'000, "star_10M"));
    outcomes.push_back(MakeShapeOutcome("random", 1'000'000, "random_1M"));
}

QFont HintFont()
{
    return QToolTip::font();
}

std::size_t Boxes(const AnswerExcerpt& excerpt)
{
    return (excerpt.first.has_value() ? excerpt.first->boxes.size() : 0) +
           (excerpt.second.has_value() ? excerpt.second->boxes.size() : 0);
}

void PictureAlone(benchmark::State& state, const Outcome* outcome, double ratio)
{
    const QSize room = QSize(1920, 1000) * ratio;
    const QPalette palette;
    QSize size;
    for (auto _ : state) {
        const auto picture =
            AnswerPicture(outcome->answer.places.excerpt, outcome->first, outcome->second);
        const double scale = FittingScale(*picture, HintFont(), ratio, room);
        size = picture->SizeAt(scale, HintFont());
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        picture->Paint(painter, scale, HintFont(), palette);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["boxes"] = static_cast<double>(Boxes(outcome->answer.places.excerpt));
    state.counters["width_px"] = size.width();
    state.counters["height_px"] = size.height();
}

// Each iteration gives Edit3 the hint anew, as a click does, shows it and paints it.
void WholeHint(benchmark::State& state, const Outcome* outcome)
{
    TForm1 form;
    form.Show();
    if (!QTest::qWaitForWindowActive(form.Handle())) {
        state.SkipWithError("the window did not become active");
        return;
    }
    QWidget* field = form.Edit3.Handle();
    const std::string sentence =
        AnswerSentence(outcome->answer.places, outcome->first, outcome->second);
    QWidget* hint = nullptr;
    for (auto _ : state) {
        form.Edit3.SetHint(sentence);
        form.Edit3.SetHintPicture(
            AnswerPicture(outcome->answer.places.excerpt, outcome->first, outcome->second));
        const QPoint inside(10, 10);
        QHelpEvent rest(QEvent::ToolTip, inside, field->mapToGlobal(inside));
        QApplication::sendEvent(field, &rest);
        hint = field->findChild<QWidget*>("Hint");
        if (hint == nullptr || !hint->isVisible()) {
            state.SkipWithError("the hint did not show");
            break;
        }
        benchmark::DoNotOptimize(hint->grab());
    }
    if (hint != nullptr) {
        state.counters["width_px"] = hint->width();
        state.counters["height_px"] = hint->height();
        state.counters["ratio"] = field->screen()->devicePixelRatio();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = StartWidgetBenchmarks(argc, argv);
    MakeOutcomes();
    for (const auto& outcome : Outcomes()) {
        if (!outcome->answer.places.excerpt.first.has_value() &&
            !outcome->answer.places.excerpt.second.has_value()) {
            qFatal("%s draws no picture", outcome->name.c_str());
        }
        for (double ratio : {1.0, 2.0}) {
            const std::string name =
                "Picture/" + outcome->name + "/scale:" + std::to_string(static_cast<int>(ratio));
            benchmark::RegisterBenchmark(name.c_str(), PictureAlone, outcome.get(), ratio)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("Hint/" + outcome->name).c_str(), WholeHint, outcome.get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
