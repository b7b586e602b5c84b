#pragma once
// The entry points of the chart module, which a program that links no widgets (the command-line
// tool) loads at run time to draw the ammunition report's histogram.

class QCoreApplication;

namespace halvik {

class HistogramRenderer;

// The chart library draws only under a widgets application: a new one, which the caller
// deletes. argc must outlive it.
using ChartApplicationEntry = QCoreApplication* (*)(int* argc, char** argv);
inline constexpr const char* kChartApplicationEntry = "halvik_chart_application";

// A new chart renderer, which the caller deletes.
using ChartRendererEntry = HistogramRenderer* (*)();
inline constexpr const char* kChartRendererEntry = "halvik_chart_renderer";

}  // namespace halvik
