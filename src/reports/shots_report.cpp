/*
 * Prints shots as numbered circles in a square frame above which a table gives their values,
 * coordinates and distances. print_shots_report puts the lists into firing order, picks one whole
 * reduction factor for the entire report and bundles everything in a ShotsPage. draw_shots_page
 * then draws one slice of at most five shots per page. Circles use the reduced positions and the
 * table the real ones, both under the same index, so a number on the plot matches its row.
 */
#include "reports/shots_report.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "location/uncertainty.h"
#include "reports/pdf_document.h"
#include "reports/report_output.h"
#include "reports/report_scores.h"
#include "reports/report_text.h"

namespace halvik {

// The quotient is truncated: a diagonal of 400 over a frame of 190 gives 2. The result is at least
// 1, so positions can be divided by it.
int reduction_factor(double diagonal, double frame) {
    return diagonal > frame ? static_cast<int>(diagonal / frame) : 1;
}

// Corners (0, 0) and (30, 40) give 50; a single shot gives 0 and therefore a factor of 1.
double bounding_diagonal(const ShotList& positions) {
    if (positions.empty()) return 0;
    double min_x = positions.front()[0], max_x = min_x;
    double min_y = positions.front()[1], max_y = min_y;
    for (const auto& p : positions) {
        min_x = std::min(min_x, p[0]);
        max_x = std::max(max_x, p[0]);
        min_y = std::min(min_y, p[1]);
        max_y = std::max(max_y, p[1]);
    }
    return std::hypot(max_x - min_x, max_y - min_y);
}

namespace {

constexpr double kFrameMm = 190;
constexpr double kCentreXMm = 105;
constexpr double kCentreYMm = 120;

struct ShotsPage {
    // The lists are held by reference, so they must outlive the page drawing; print_shots_report
    // keeps them alive across write_report.
    const std::string& title;
    const std::vector<double>& values;
    const ShotList& unscaled;
    const ShotList& scaled;
    const std::vector<CovarianceRow>& covariances;  // firing order, may be shorter
    bool with_regions;                              // some covariance is known
    const std::vector<std::string>& line_scores;    // firing order
    double x_scale;
    double y_scale;
    double caliber;
    int factor;
    std::size_t per_page;
};

// "0.021" (mm, three decimals) for a known covariance, "-" otherwise.
std::string region_text(const std::vector<CovarianceRow>& covariances, std::size_t i) {
    // A non-finite first element marks an unknown covariance; an index past the end counts as
    // unknown too.
    if (i >= covariances.size() || !std::isfinite(covariances[i][0])) return "-";
    const auto& c = covariances[i];
    const PositionCovariance cov{c[0], c[1], c[2]};
    return rounded_text(cov.ellipse(kRadius95).major, 3);
}

void draw_shots_page(PdfPage& page, const ShotsPage& p, std::size_t first) {
    page.text(25, 800, p.title, PdfFont::HelveticaBold);

    const std::size_t last = std::min(first + p.per_page, p.scaled.size());
    for (std::size_t i = first; i < last; ++i) {
        // With a factor of 2 and a printer scale of 1, a shot 38 mm right of centre is drawn 19 mm
        // right, at 124 mm from the page edge.
        const double cx = p.scaled[i][0] * p.x_scale + kCentreXMm;
        const double cy = p.scaled[i][1] * p.y_scale + kCentreYMm;
        // The radius follows neither the factor nor the printer scales, so circles keep the
        // calibre's nominal size even when positions are reduced.
        page.circle(mm(cx), mm(cy), mm(p.caliber / 2));
        page.text(mm(cx + 2), mm(cy + 2), std::to_string(i + 1), PdfFont::Helvetica, 8);
    }

    // The frame takes the same printer scales as the positions, so the two stay in proportion.
    const double half_x = kFrameMm / 2 * p.x_scale;
    const double half_y = kFrameMm / 2 * p.y_scale;
    page.rectangle(mm(kCentreXMm - half_x), mm(kCentreYMm - half_y), mm(2 * half_x),
                   mm(2 * half_y));
    page.line(mm(kCentreXMm - 5), mm(kCentreYMm), mm(kCentreXMm + 5), mm(kCentreYMm));
    page.line(mm(kCentreXMm), mm(kCentreYMm - 5), mm(kCentreXMm), mm(kCentreYMm + 5));

    page.text(30, 55, format_text("Rectangle is 190mmx190mm, scale is %d", p.factor));
    page.text(30, 40, format_text("Printer scaling:x=%f y=%f", p.x_scale, p.y_scale));

    page.text(25, 760, "Coordinates and distances from center (mm)");
    page.text(100, 730, "value", PdfFont::HelveticaBold);
    page.text(170, 730, "X", PdfFont::HelveticaBold);
    page.text(240, 730, "Y", PdfFont::HelveticaBold);
    page.text(310, 730, "distance", PdfFont::HelveticaBold);
    // The largest semi-axis of the region holding the true position with 95 % probability;
    // a session without any (an archive from before) keeps the table as it was.
    if (p.with_regions) {
        page.text(380, 730, "95 %", PdfFont::HelveticaBold);
        page.text(450, 730, "line", PdfFont::HelveticaBold);
    }
    const std::vector<double> distances = dists_from_center(p.unscaled);
    for (std::size_t i = first; i < last; ++i) {
        // Rows count from the page's first shot while the printed number runs on: shot 6 is again
        // at y = 712.
        const double y = 712 - 18.0 * static_cast<double>(i - first);
        const auto& shot = p.unscaled[i];
        page.text(30, y, std::to_string(i + 1), PdfFont::HelveticaBold);
        // Values may be fewer than shots; the cell then stays blank.
        if (i < p.values.size()) page.text(100, y, decimal_text(p.values[i]));
        page.text(170, y, rounded_text(shot[0], 2));
        page.text(240, y, rounded_text(shot[1], 2));
        page.text(310, y, rounded_text(distances[i], 1));
        if (p.with_regions) {
            page.text(380, y, region_text(p.covariances, i));
            if (i < p.line_scores.size() && !p.line_scores[i].empty()) {
                page.text(450, y, p.line_scores[i]);
            }
        }
    }
    // The grid is sized by per_page, so a last page with fewer shots still gets the full one. For
    // five rows the lowest horizontal is 743 - 6 * 18 = 635, where the verticals also end, at 725
    // - 90.
    const auto rows = static_cast<double>(p.per_page);
    for (std::size_t k = 0; k < p.per_page + 2; ++k) {
        const double y = 743 - 18.0 * static_cast<double>(k);
        page.line(25, y, p.with_regions ? 515 : 375, y);
    }
    for (int k = 0; k < (p.with_regions ? 8 : 6); ++k)
        page.line(25 + 70.0 * k, 743, 25 + 70.0 * k, 725 - 18 * rows);
}

}  // namespace

bool print_shots_report(const std::string& title, const std::vector<double>& shot_values,
                        const ShotList& shots, const std::filesystem::path& filename,
                        double X_scale, double Y_scale, double caliber, FileOpener& opener,
                        const std::vector<CovarianceRow>& covariances,
                        const std::vector<std::string>& line_scores) {
    if (shots.empty()) {
        console::line("No shots, no report");
        return false;
    }
    const ShotList unscaled = firing_order(shots);
    const int factor = reduction_factor(bounding_diagonal(unscaled), kFrameMm);
    ShotList scaled = unscaled;
    // Only the copy is reduced; the table needs the measured millimetres.
    for (auto& p : scaled) {
        p[0] /= factor;
        p[1] /= factor;
    }
    // Positions come newest first; so do their covariances, when the two lists pair up.
    std::vector<CovarianceRow> ordered;
    // With unequal lengths there is no telling which covariance belongs to which shot, so all are
    // dropped, and the "95 %" and "line" columns go with them.
    if (covariances.size() == shots.size())
        ordered.assign(covariances.rbegin(), covariances.rend());
    // The early return on empty shots keeps this at 1 or more, which the page loop needs to
    // advance. Twelve shots give pages starting at 0, 5 and 10.
    const std::size_t per_page = std::min<std::size_t>(5, scaled.size());
    const bool with_regions = std::any_of(
        ordered.begin(), ordered.end(), [](const CovarianceRow& c) { return std::isfinite(c[0]); });
    const ShotsPage layout{title,       shot_values, unscaled, scaled,  ordered, with_regions,
                           line_scores, X_scale,     Y_scale,  caliber, factor,  per_page};
    return write_report("Shots report", filename, opener, [&](PdfDocument& doc) {
        for (std::size_t first = 0; first < scaled.size(); first += per_page) {
            PdfPage page = doc.add_page();
            draw_shots_page(page, layout, first);
        }
    });
}

}  // namespace halvik
