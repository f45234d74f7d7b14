#pragma once

// The start of a benchmark program of widgets: the application object, on the offscreen
// platform unless QT_QPA_PLATFORM names another, made before Google Benchmark reads the
// arguments, so that Qt takes its own first.

#include <memory>

#include <QApplication>
#include <benchmark/benchmark.h>

inline std::unique_ptr<QApplication> StartWidgetBenchmarks(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    return application;
}
