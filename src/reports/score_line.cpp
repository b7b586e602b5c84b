/*
 * Lays out one series line and formats its total, moving a text cursor to the right so that the
 * total follows however many shots there are.
 */
#include "reports/score_line.h"

#include <numeric>

#include "reports/report_scores.h"
#include "reports/report_text.h"

namespace halvik {

std::string series_sum_text(const std::vector<double>& series_scores, bool decimals) {
    const double sum = std::accumulate(series_scores.begin(), series_scores.end(), 0.0);
    return decimals ? rounded_text(sum, 1) : std::to_string(whole_score(sum));
}

PdfPage& make_string(double x, double y, const std::vector<double>& series_scores, PdfPage& page,
                     int series_number, bool decimals,
                     const std::vector<std::string>& score_texts) {
    page.text(x, y, format_text("Series %d:", series_number));
    // After the loop text_x is one step past the last shot, so a short series pulls its total
    // left: three shots end with text_x at x + 190 and the total stands at x + 210.
    double text_x = x + 70;
    for (const auto& text : score_texts) {
        page.text(text_x, y, text);
        text_x += 40;
    }
    // A full series puts its shots at x + 70 ... x + 430 and its total at x + 490.
    page.text(text_x + 20, y, series_sum_text(series_scores, decimals), PdfFont::HelveticaBold);
    return page;
}

}  // namespace halvik
