/*
 * Draws a histogram as PNG bytes, decodes them again and judges the picture by counting pixels of
 * known colours in vertical strips, so no reference image is needed. count_colours does the
 * counting and returns a Counts, and the first test compares the strips with each other before it
 * puts the same bytes on a PDF page. The second test hands over an empty chart and expects an
 * exception.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "qt_app.h"
#include "reports/histogram.h"
#include "reports/pdf_document.h"
#include "support/temp_data_dir.h"
#include "ui/charts/histogram_view.h"

namespace halvik {
namespace {

struct Counts {
    int red = 0;
    int bars = 0;
    int text = 0;  // dark grey of labels and titles
};

// Takes whole columns from x_from up to but not including x_to, so 0 to 300 and 300 to 600 split
// the picture without counting a column twice.
Counts count_colours(const QImage& image, int x_from, int x_to) {
    Counts counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x_from; x < x_to; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++counts.red;
            if (c.blue() > 150 && c.red() < 80 && c.green() > 90 && c.green() < 150) ++counts.bars;
            const bool grey =
                std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
            // A white background passes the grey test too, but its green of 255 is not below 180,
            // so it does not count as text.
            if (grey && c.green() < 180) ++counts.text;
        }
    }
    return counts;
}

TEST(HistogramView, renders_bars_and_the_red_line_as_a_png_the_pdf_layer_takes) {
    testing::ensure_qapplication();
    // Most shots high: the bars crowd to the right, the share above falls along the chart.
    const std::vector<double> scores = {8.5, 9.6, 10.1, 10.3, 10.4, 10.4, 10.5, 10.6, 10.6, 10.7};
    ChartHistogramRenderer renderer;
    const std::vector<std::uint8_t> png = renderer.render_png(make_histogram(scores), 600, 600);

    QImage image;
    ASSERT_TRUE(image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(image.size(), QSize(600, 600));
    const Counts left = count_colours(image, 0, 300);
    const Counts right = count_colours(image, 300, 600);
    EXPECT_GT(left.red + right.red, 200) << "the red line is drawn";
    // Eight of the ten scores are 10.1 or higher, hence the lopsided halves.
    EXPECT_GT(right.bars, 4 * left.bars) << "the bars stand where the scores are";
    EXPECT_GT(left.bars, 0);
    // The axes are laid out: their labels fill the margins beside the plot.
    EXPECT_GT(count_colours(image, 0, 40).text, 20) << "left axis";
    EXPECT_GT(count_colours(image, 560, 600).text, 20) << "right axis";

    halvik::testing::TempDataDir dir;
    PdfDocument doc;
    doc.add_page().picture_png(png, 270, 175, 260, 260);
    EXPECT_NO_THROW(doc.save(dir.root() / "chart.pdf"));
}

TEST(HistogramView, a_chart_without_bars_is_refused) {
    testing::ensure_qapplication();
    ChartHistogramRenderer renderer;
    EXPECT_THROW(renderer.render_png(HistogramChart{}, 100, 100), std::invalid_argument);
}

}  // namespace
}  // namespace halvik
