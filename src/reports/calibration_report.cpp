/*
 * Lays out a PDF page for checking shot positions and printer scale. print_shots has write_report
 * run build_page, which centres the shots, draws them in a frame and lists their distances. The
 * reduction and printer factors change only the drawing; the listed distances stay in real
 * millimetres. With no positions, as from printer_test_page, the frame and captions remain but no
 * distances are listed.
 */
#include "reports/calibration_report.h"

#include <algorithm>
#include <cmath>

#include "reports/group_stats.h"
#include "reports/pdf_document.h"
#include "reports/report_output.h"
#include "reports/report_scores.h"
#include "reports/report_text.h"
#include "reports/shots_report.h"

namespace halvik {

namespace {

// Millimetres on the page: with both printer factors at 1 the frame runs from 5 to 145 across and
// from 60 to 200 in height.
constexpr double kFrameMm = 140;
constexpr double kCentreXMm = 75;
constexpr double kCentreYMm = 130;

double distance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The table has n + 1 columns 65 points wide and n + 1 rows 18 points high; the first of each
// holds the shot numbers.
void distance_table(PdfPage& page, const ShotList& shots) {
    const std::size_t n = shots.size();
    page.text(20, 760, "Distances between shots");
    for (std::size_t k = 0; k < n; ++k) {
        const double step = static_cast<double>(k);
        page.text(90 + 65 * step, 730, std::to_string(k + 1), PdfFont::HelveticaBold);
        page.text(25, 712 - 18 * step, std::to_string(k + 1), PdfFont::HelveticaBold);
    }
    for (std::size_t row = 0; row < n; ++row) {
        for (std::size_t column = 0; column < n; ++column) {
            page.text(90 + 65 * static_cast<double>(column), 712 - 18 * static_cast<double>(row),
                      rounded_text(distance(shots[row], shots[column]), 1));
        }
    }
    const auto count = static_cast<double>(n);
    // n + 1 cells need n + 2 lines each way. For three shots the horizontal lines lie at 743, 725,
    // 707, 689 and 671, and the vertical ones end at that same 671.
    for (std::size_t k = 0; k <= n + 1; ++k) {
        const double step = static_cast<double>(k);
        page.line(20, 743 - 18 * step, 20 + 65 * (count + 1), 743 - 18 * step);
        page.line(20 + 65 * step, 743, 20 + 65 * step, 725 - 18 * count);
    }
}

void build_page(PdfPage& page, const ShotPrintData& data) {
    page.text(20, 800, data.title, PdfFont::HelveticaBold);

    ShotList unscaled = firing_order(data.positions);
    center_shots(unscaled);
    const int factor = reduction_factor(bounding_diagonal(unscaled), kFrameMm);
    for (std::size_t i = 0; i < unscaled.size(); ++i) {
        // Only the drawn point is scaled: a shot 30 mm right of the centre, with factor 2 and
        // X_scale 1.02, lands at 30 / 2 * 1.02 + 75 = 90.3 mm.
        const double cx = unscaled[i][0] / factor * data.X_scale + kCentreXMm;
        const double cy = unscaled[i][1] / factor * data.Y_scale + kCentreYMm;
        page.circle(mm(cx), mm(cy), mm(1));
        page.text(mm(cx + 2), mm(cy + 2), std::to_string(i + 1), PdfFont::Helvetica, 8);
    }

    // The frame takes the printer factors but not the reduction, so its size does not depend on
    // how far the shots spread.
    const double half_x = kFrameMm / 2 * data.X_scale;
    const double half_y = kFrameMm / 2 * data.Y_scale;
    page.rectangle(mm(kCentreXMm - half_x), mm(kCentreYMm - half_y), mm(2 * half_x),
                   mm(2 * half_y));
    page.text(25, 130, format_text("Rectangle is 140mmx140mm, scale is %d", factor));
    page.text(25, 115, format_text("Printer scaling:x=%f y=%f", data.X_scale, data.Y_scale));

    if (!unscaled.empty()) distance_table(page, unscaled);

    page.text(430, 550, "Dist from center (mm)", PdfFont::Helvetica, 10);
    page.text(445, 535, "EST         REF         ERR", PdfFont::Helvetica, 10);
    const std::vector<double> located = calc_dists(unscaled);
    for (std::size_t n = 0; n < located.size(); ++n) {
        const double y = 520 - 15 * static_cast<double>(n);
        page.text(430, y, "#" + std::to_string(n + 1), PdfFont::HelveticaBold, 10);
        page.text(445, y, rounded_text(located[n], 2), PdfFont::Helvetica, 10);
    }
    if (data.self_deviation) {
        page.text(30, 90, format_text("Average self deviation (mm) %.2f", *data.self_deviation),
                  PdfFont::Helvetica, 10);
    }
    if (!data.reference.empty()) {
        // Each set is measured from its own mean, so a constant offset between the reference and
        // the located positions drops out. firing_order lines the rows up with the located shots.
        const std::vector<double> measured = calc_dists(firing_order(data.reference));
        // The shorter list ends the loop. The last column is reference minus estimate: 12.5
        // against 12.3 gives 0.2.
        for (std::size_t n = 0; n < std::min(measured.size(), located.size()); ++n) {
            const double y = 520 - 15 * static_cast<double>(n);
            page.text(495, y, rounded_text(measured[n], 2), PdfFont::Helvetica, 10);
            page.text(540, y, rounded_text(measured[n] - located[n], 2), PdfFont::Helvetica, 10);
        }
    }
}

}  // namespace

ShotPrintData printer_test_page() {
    ShotPrintData data;
    data.title = "printer calibration";
    return data;
}

bool print_shots(const ShotPrintData& data, const std::filesystem::path& filename,
                 FileOpener& opener) {
    return write_report("Calibration report", filename, opener, [&](PdfDocument& doc) {
        PdfPage page = doc.add_page();
        build_page(page, data);
    });
}

}  // namespace halvik
