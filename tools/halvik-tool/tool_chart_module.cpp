#include "tool_chart_module.h"

#include <QCoreApplication>
#include <stdexcept>
#include <string>

#include "ui/charts/chart_module.h"

namespace halvik::tool {

namespace {

template <typename Entry>
Entry entry(QLibrary& library, const char* name) {
    auto found = reinterpret_cast<Entry>(library.resolve(name));
    if (found == nullptr) {
        throw std::runtime_error("chart module without " + std::string(name));
    }
    return found;
}

}  // namespace

// The module stays loaded to the end of the program: the renderer's code lives in it.
ChartModule::ChartModule() : library_(QStringLiteral(HALVIK_CHART_MODULE)) {
    if (!library_.load()) {
        throw std::runtime_error("chart module not loaded: " +
                                 library_.errorString().toStdString());
    }
}

std::unique_ptr<QCoreApplication> ChartModule::application(int& argc, char** argv) {
    return std::unique_ptr<QCoreApplication>(
        entry<ChartApplicationEntry>(library_, kChartApplicationEntry)(&argc, argv));
}

std::unique_ptr<HistogramRenderer> ChartModule::renderer() {
    return std::unique_ptr<HistogramRenderer>(
        entry<ChartRendererEntry>(library_, kChartRendererEntry)());
}

}  // namespace halvik::tool
