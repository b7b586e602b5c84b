// The chart renderer as a loadable module: see ui/charts/chart_module.h.

#include <QApplication>

#include "ui/charts/chart_module.h"
#include "ui/charts/histogram_view.h"

extern "C" {

QCoreApplication* halvik_chart_application(int* argc, char** argv) {
    return new QApplication(*argc, argv);
}

halvik::HistogramRenderer* halvik_chart_renderer() {
    return new halvik::ChartHistogramRenderer;
}

}  // extern "C"

// The loader casts the entries to these types.
[[maybe_unused]] constexpr halvik::ChartApplicationEntry kApplicationEntry =
    &halvik_chart_application;
[[maybe_unused]] constexpr halvik::ChartRendererEntry kRendererEntry = &halvik_chart_renderer;
