#pragma once
// The histogram drawn with the chart library, offscreen; needs a QApplication.

#include "reports/histogram.h"

namespace halvik {

class ChartHistogramRenderer final : public HistogramRenderer {
  public:
    std::vector<std::uint8_t> render_png(const HistogramChart& chart, int width,
                                         int height) override;
};

}  // namespace halvik
