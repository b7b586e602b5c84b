#pragma once
// The chart module, loaded when a report draws its histogram, so that the tool links no widgets.

#include <QLibrary>
#include <memory>

#include "reports/histogram.h"

class QCoreApplication;

namespace halvik::tool {

class ChartModule {
  public:
    // Loads the module built next to the tool; throws std::runtime_error when it cannot.
    ChartModule();
    // The widgets application the chart library draws under; argc must outlive it.
    std::unique_ptr<QCoreApplication> application(int& argc, char** argv);
    std::unique_ptr<HistogramRenderer> renderer();

  private:
    QLibrary library_;
};

}  // namespace halvik::tool
