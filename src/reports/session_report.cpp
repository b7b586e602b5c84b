/*
 * Lays out a scorecard from a session's scores and shot positions. make_report first settles
 * whether there is anything to draw and which face to draw it on, then hands write_report a
 * callback that fills the document. The callback walks the series once, placing a picture and a
 * score line for each, and starts a new page after nine. The line shots come last, under the score
 * lines of the page then current.
 */
#include "reports/session_report.h"

#include <algorithm>
#include <numeric>

#include "core/console.h"
#include "faces/target_face.h"
#include "reports/report_faces.h"
#include "reports/report_output.h"
#include "reports/report_scores.h"
#include "reports/report_text.h"
#include "reports/score_line.h"

namespace halvik {

namespace {

constexpr double kFirstLineY = 700;
constexpr double kLineStep = 20;
constexpr double kPictureSize = 160;
constexpr double kPictureStep = 165;

// Scores of 10.4 and 9.8 give "20.2 (19-" in decimal scoring: each score is cut to its whole part
// before adding, so the second figure is not the truncated sum. Inner tens come from the scores
// there, but from the recorded list in integer scoring.
std::string total_line(const SessionReportData& data) {
    if (data.decimals) {
        const double sum = std::accumulate(data.scores.begin(), data.scores.end(), 0.0);
        int whole = 0;
        for (double s : data.scores) whole += whole_score(s);
        return format_text("Total score: %.1f (%d-%dX)", sum, whole,
                           count_inner_tens(data.scores, data.discipline));
    }
    int sum = 0;
    for (double s : data.scores) sum += whole_score(s);
    return format_text("Total score: %d-%dX", sum, static_cast<int>(data.inner_ten_list.size()));
}

// Below the score lines and above the top of the pictures (y = 520); what does not fit goes
// on pages of its own.
void list_line_shots(PdfDocument& doc, PdfPage& page, const std::vector<std::string>& entries,
                     double line_y) {
    if (entries.empty()) return;
    constexpr double kTop = 800, kPicturesTop = 525, kPageBottom = 40, kStep = 16;
    // The step added before the first next_line cancels the one it takes, so the heading lands 6
    // points under line_y yet still gets the page check. After eight series line_y is 540: the
    // heading fits at 534, and the first entry, at 518, opens a new page.
    double y = line_y - 6;
    double bottom = kPicturesTop;
    auto next_line = [&] {
        y -= kStep;
        if (y < bottom) {
            page = doc.add_page();
            y = kTop;
            bottom = kPageBottom;
        }
    };
    y += kStep;
    next_line();
    page.text(20, y,
              "Line shots (the 95 % region crosses a scoring line):", PdfFont::HelveticaBold);
    for (const std::string& entry : entries) {
        next_line();
        page.text(30, y, entry);
    }
}

void build_session_report(PdfDocument& doc, const SessionReportData& data, const TargetFace& face,
                          double mark_calibre) {
    const ShotList positions = firing_order(data.shots);
    const std::vector<std::string> texts =
        create_scores(data.scores, data.inner_ten_list, data.decimals);

    PdfPage page = doc.add_page();
    page.text(20, 800, "SHOOTING SESSION REPORT", PdfFont::HelveticaBold);
    page.text(300, 800, format_text("Date: %s", data.date.c_str()));
    page.text(20, 770, format_text("Shooter: %s", data.shooter_name.c_str()));
    page.text(20, 740, total_line(data));

    // A miss has a score but no position, so the longer list decides; series_part clips the
    // shorter one, down to an empty series.
    const int series = series_count(std::max(data.scores.size(), positions.size()));
    double line_y = kFirstLineY;
    // One raster for every series: the document keeps each picture deflated, so only the
    // picture being drawn is held whole.
    cv::Mat picture;
    for (int s = 0; s < series; ++s) {
        const int row = s / 3;
        const int column = s % 3;
        // True at s = 9, 18 and so on; s = 0 is left out because the first page already exists.
        if (s > 0 && column == 0 && row % 3 == 0) {  // three rows of three to a page
            page = doc.add_page();
            line_y = kFirstLineY;
        }
        const ShotList series_positions = series_part(positions, s);
        const std::vector<double> series_scores = series_part(data.scores, s);

        // Copying the blank face wipes the previous series' marks and leaves face.target unmarked
        // for the next round.
        face.target.copyTo(picture);
        if (!series_positions.empty()) {
            draw_meas_shots(series_positions, picture, face.scale, mark_calibre);
        }
        const double x = 20 + kPictureStep * column;
        // The rows start at y = 360, 195 and 30, so the top picture ends at 520, below the ninth
        // score line at 540.
        const double y = 360 - kPictureStep * (row % 3);
        page.picture_rgb(picture, x, y, kPictureSize, kPictureSize);
        page.text(x + 5, y + 5, format_text("Series %d", s + 1));
        page.text(x + 130, y + 5, series_sum_text(series_scores, data.decimals));

        make_string(20, line_y, series_scores, page, s + 1, data.decimals, series_part(texts, s));
        line_y -= kLineStep;
    }
    list_line_shots(doc, page, data.line_shots, line_y);
}

}  // namespace

bool make_report(const SessionReportData& data, const std::filesystem::path& filename,
                 FileOpener& opener) {
    // Scores alone are enough, since a session of misses has no positions.
    if (data.scores.empty() && data.shots.empty()) {
        console::line("No shots, no report");
        return false;
    }
    const auto report_face = session_report_face(data.discipline);
    std::unique_ptr<TargetFace> face = report_face ? make_face(report_face->face_class) : nullptr;
    if (!face) {
        console::printf("No report face for %s", data.discipline.c_str());
        return false;
    }
    return write_report("Report", filename, opener, [&](PdfDocument& doc) {
        build_session_report(doc, data, *face, report_face->mark_calibre);
    });
}

}  // namespace halvik
