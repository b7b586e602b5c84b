#pragma once
// The chart module, loaded when a report draws its histogram, so that the tool links no widgets.

#include <QLibrary>
#include <filesystem>
#include <memory>

#include "reports/histogram.h"

class QCoreApplication;

namespace halvik::tool {

// Where an installed tool finds the module: beside its own folder, in lib/halvik/modules.
std::filesystem::path installed_chart_module(const std::filesystem::path& executable);
// The installed module when there is one beside the running tool, else the one in the build.
std::filesystem::path chart_module_path();

class ChartModule {
  public:
    // Loads the module of chart_module_path(); throws std::runtime_error when it cannot.
    ChartModule();
    // The widgets application the chart library draws under; argc must outlive it.
    std::unique_ptr<QCoreApplication> application(int& argc, char** argv);
    std::unique_ptr<HistogramRenderer> renderer();

  private:
    QLibrary library_;
};

}  // namespace halvik::tool
