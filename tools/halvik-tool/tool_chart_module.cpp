/*
 * Opens a shared library at run time and turns two of its exported symbols into owned objects, a
 * Qt application and a histogram renderer. The constructor picks the path and loads the library;
 * each factory then resolves its entry by name, calls it and hands the returned pointer to a
 * unique_ptr.
 */
#include "tool_chart_module.h"

#include <QCoreApplication>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ui/charts/chart_module.h"

namespace halvik::tool {

namespace {

// The caller vouches for Entry: resolve() returns an untyped function pointer, so nothing checks
// the signature against the symbol.
template <typename Entry>
Entry entry(QLibrary& library, const char* name) {
    auto found = reinterpret_cast<Entry>(library.resolve(name));
    if (found == nullptr) {
        throw std::runtime_error("chart module without " + std::string(name));
    }
    return found;
}

}  // namespace

std::filesystem::path installed_chart_module(const std::filesystem::path& executable) {
    return executable.parent_path() / HALVIK_CHART_MODULE_FROM_BIN;
}

std::filesystem::path chart_module_path() {
    std::error_code error;
    // The link names the running binary whatever the working directory or argv[0]. A failed read
    // sets error instead of throwing, and the build path is used.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto installed = installed_chart_module(executable);
        if (std::filesystem::exists(installed, error)) {
            return installed;
        }
    }
    // Run from the build tree: the module where the build put it.
    return HALVIK_CHART_MODULE;
}

// The module stays loaded to the end of the program: the renderer's code lives in it.
ChartModule::ChartModule() : library_(QString::fromStdString(chart_module_path().string())) {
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
