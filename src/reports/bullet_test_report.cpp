/*
 * Builds a one-page PDF about a group of shots. make_bullet_test_report first turns away groups
 * without spread and disciplines without a face, then hands write_report a callback that fills the
 * page. build_bullet_test_report relies on those checks. It puts the shots in firing order, marks
 * them on a copy of the face and adds score lines, histogram and statistics.
 */
#include "reports/bullet_test_report.h"

#include "core/console.h"
#include "faces/target_face.h"
#include "reports/group_stats.h"
#include "reports/pdf_document.h"
#include "reports/report_faces.h"
#include "reports/report_output.h"
#include "reports/report_scores.h"
#include "reports/report_text.h"
#include "reports/score_line.h"

namespace halvik {

namespace {

// The chart is drawn at three pixels per point of its place on the page.
constexpr int kChartPixels = 780;

void build_bullet_test_report(PdfDocument& doc, const BulletTestReportData& data,
                              const TargetFace& face, double calibre,
                              HistogramRenderer& histogram) {
    const ShotList positions = firing_order(data.shots);
    PdfPage page = doc.add_page();
    page.text(20, 800, "AMMUNITION TEST REPORT", PdfFont::HelveticaBold);
    page.text(20, 780, data.discipline, PdfFont::HelveticaBold);
    page.text(300, 800, format_text("Date: %s", data.date.c_str()));
    page.text(20, 730, "Comment:");
    page.text(20, 690, data.comment);

    const std::vector<std::string> texts = create_scores(data.scores, data.inner_ten_list, true);
    double line_y = 550;
    // One line per series, going down from y 550 in steps of 20, so the second series is at 530.
    // Scores and texts are cut by the same index to keep them matched.
    for (int s = 0; s < series_count(data.scores.size()); ++s) {
        make_string(20, line_y, series_part(data.scores, s), page, s + 1, true,
                    series_part(texts, s));
        line_y -= 20;
    }

    // The clone keeps the marks off face.target, since a plain cv::Mat copy shares its pixels. The
    // marks go on before the zoom, so they are enlarged together with the face.
    cv::Mat picture = face.target.clone();
    draw_meas_shots(positions, picture, face.scale, calibre);
    page.picture_rgb(zoom_image(picture, kGroupZoom), 30, 200, 200, 200);

    // Without scores there is no chart, while the average score below still prints, as 0.00.
    if (!data.scores.empty()) {
        const std::vector<std::uint8_t> png =
            histogram.render_png(make_histogram(data.scores), kChartPixels, kChartPixels);
        page.picture_png(png, 270, 175, 260, 260);
    }

    const std::vector<double> dists = calc_dists(positions);
    const double dist_deviation = population_deviation(dists);
    const double score_deviation = population_deviation(data.scores);
    // calc_group_size looks for the outermost shot from the origin, so it needs the shots centred
    // on their mean.
    page.text(20, 650,
              format_text("Group size: %.2fmm       (edge to edge)",
                          calc_group_size(positions, calibre)));
    page.text(20, 630,
              format_text("Avg dist:    %.2fmm        (95%% confidence:+/- %.2f)", mean_of(dists),
                          confidence_half_width(dist_deviation, dists.size())));
    page.text(
        20, 610,
        format_text("Avg score: %.2f            (95%% confidence:+/- %.2f)", mean_of(data.scores),
                    confidence_half_width(score_deviation, data.scores.size())));
}

}  // namespace

bool make_bullet_test_report(const BulletTestReportData& data,
                             const std::filesystem::path& filename, HistogramRenderer& histogram,
                             FileOpener& opener) {
    if (data.shots.size() < 2 || all_at_one_point(data.shots)) {
        console::line("Ammunition test needs at least two shots apart, no report");
        return false;
    }
    const auto report_face = bullet_test_report_face(data.discipline);
    std::unique_ptr<TargetFace> face = report_face ? make_face(report_face->face_class) : nullptr;
    // A discipline without a report face leaves face null too, so this one test covers both
    // report_face and face, which the callback dereferences.
    if (!face) {
        console::printf("No report face for %s", data.discipline.c_str());
        return false;
    }
    return write_report("Ammunition test report", filename, opener, [&](PdfDocument& doc) {
        build_bullet_test_report(doc, data, *face, report_face->mark_calibre, histogram);
    });
}

}  // namespace halvik
