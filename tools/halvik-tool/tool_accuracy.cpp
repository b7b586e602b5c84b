// halvik-tool accuracy [--fw N] [--shots N] [--precise] [--temp C] [--cal FILE] [--face CLASS]
//                      [--csv FILE] -o report.pdf
//
// The target's accuracy data sheet: shots fired through the virtual target's physics at random
// and on a 5 mm grid over the face area, located by the station's own arithmetic, compared with
// their true positions and with the limit that the timer's counts set. The PDF has the figures
// and the error map; --csv writes every shot.

#include <cstdio>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "accuracy_run.h"
#include "reports/pdf_document.h"
#include "reports/report_output.h"
#include "reports/report_text.h"
#include "tool_args.h"

namespace halvik::tool {
namespace {

// Reports success without opening anything, so a command-line run launches no viewer for the
// finished PDF.
class NoOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path&) override { return true; }
};

// Distance in mm between the true position and `p`, which is either the located position or the
// limit's. The -1 for a missing position is no distance, so callers test the optional first.
double error_of(const AccuracyShot& shot, const std::optional<Point>& p) {
    return p ? std::hypot(p->x - shot.truth.x, p->y - shot.truth.y) : -1;
}

// The grid's errors as coloured squares, dark blue 0 to yellow at `top` mm; refused points
// grey. Row 0 of the grid (the lowest y) is the picture's bottom row.
cv::Mat error_map(const AccuracyRun& run, double top) {
    // Pixels along the side of one grid point's square.
    constexpr int kCell = 12;
    const int side = run.grid_side;
    cv::Mat levels(side * kCell, side * kCell, CV_8UC1, cv::Scalar(0));
    // Refused points get a mask of their own, because level 0 in `levels` already means an error
    // of zero.
    cv::Mat refused(side * kCell, side * kCell, CV_8UC1, cv::Scalar(0));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const AccuracyShot& shot = run.grid[static_cast<std::size_t>(row * side + column)];
            // Image rows count downwards while the grid's rows count upwards, hence the flip: with
            // side 3, row 0 starts at pixel 24 and row 2 at pixel 0.
            const cv::Rect cell(column * kCell, (side - 1 - row) * kCell, kCell, kCell);
            if (!shot.located) {
                refused(cell).setTo(255);
                continue;
            }
            const double e = error_of(shot, shot.located);
            // Scaled so that `top` reaches the last colour: with top 0.02 and an error of 0.005
            // the level is 63.75, stored as 64.
            levels(cell).setTo(std::min(255.0, 255.0 * e / top));
        }
    }
    cv::Mat bgr;
    cv::applyColorMap(levels, bgr, cv::COLORMAP_VIRIDIS);
    // Grey goes on after the colour map, which would otherwise turn it into one of the scale's
    // colours. The swap to RGB comes last, since OpenCV's colour maps produce BGR and the page
    // takes RGB.
    bgr.setTo(cv::Scalar(160, 160, 160), refused);
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// The legend for error_map: one pixel for each level 0..255, through the same colour map, so the
// two must change together. The page stretches the single row into a bar.
cv::Mat colour_bar() {
    cv::Mat levels(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) levels.at<std::uint8_t>(0, i) = static_cast<std::uint8_t>(i);
    cv::Mat bgr, rgb;
    cv::applyColorMap(levels, bgr, cv::COLORMAP_VIRIDIS);
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

std::string stats_line(const char* what, const ErrorStats& s) {
    return format_text("%s: max %.4f mm, mean %.4f mm, RMS %.4f mm", what, s.max, s.mean, s.rms);
}

// Lays out the whole sheet at fixed positions, with y falling from 800 at the title to 220 under
// the colour bar. The map covers y 280 to 620, just under its heading at 630, so a further line of
// figures means moving what is below it.
void draw_sheet(PdfPage& page, const AccuracyRun& run, const AccuracyOptions& o) {
    page.text(40, 800, "LOCATION ACCURACY DATA SHEET", PdfFont::HelveticaBold);
    page.text(40, 775,
              format_text("Firmware version %u, timer %.0f MHz, %.1f C, precise location %s",
                          unsigned{o.fw_version}, run.timer_rate / 1e6, o.temperature,
                          o.precise ? "on" : "off"));
    page.text(40, 757,
              format_text("%d random shots within +-%.0f mm, %d of them refused", o.shots,
                          kAccuracyHalfSide, run.refused));
    page.text(40, 730, stats_line("Located positions", run.located));
    page.text(40, 712, stats_line("Quantisation limit", run.limit));
    // A ratio of 1 means the located positions are as good as the timer's counts allow. With a
    // limit of zero there is nothing to divide by and 0.00 is printed.
    page.text(40, 694,
              format_text("Ratio of RMS errors: %.2f",
                          run.limit.rms > 0 ? run.located.rms / run.limit.rms : 0.0));
    page.text(40, 676,
              format_text("Decimal scores (%s) differing from the true position's: %.1f %%",
                          o.face.c_str(), 100 * run.decimal_differ_share));
    // The square runs from -kAccuracyHalfSide to +kAccuracyHalfSide on both axes; its area is the
    // base of the refused percentage.
    const double side = 2 * kAccuracyHalfSide;
    page.text(40, 658,
              format_text("Refused area (beyond the target limits): %.0f mm2, %.1f %% of the "
                          "square",
                          run.refused_area, 100 * run.refused_area / (side * side)));

    // The largest error on the grid sets the colour scale, so colours compare within one sheet and
    // not between sheets. The random shots have no part in it.
    double top = 0;
    for (const AccuracyShot& shot : run.grid) {
        if (shot.located) top = std::max(top, error_of(shot, shot.located));
    }
    // With no located point, or only exact ones, error_map would divide by zero.
    if (top <= 0) top = 1;
    page.text(40, 630,
              format_text("Error over the face, one shot every %.0f mm (grey: refused)",
                          kAccuracyGridStep),
              PdfFont::HelveticaBold);
    page.picture_rgb(error_map(run, top), 120, 280, 340, 340);
    page.text(120, 268, format_text("x -%.0f mm", kAccuracyHalfSide), PdfFont::Helvetica, 9);
    page.text(420, 268, format_text("x +%.0f mm", kAccuracyHalfSide), PdfFont::Helvetica, 9);
    page.picture_rgb(colour_bar(), 120, 235, 340, 14);
    page.text(120, 220, "0 mm", PdfFont::Helvetica, 9);
    page.text(410, 220, format_text("%.3f mm", top), PdfFont::Helvetica, 9);
}

// Writes the random shots first, then the grid, and returns false if the file could not be opened
// or written.
bool write_csv(const std::filesystem::path& file, const AccuracyRun& run) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "kind,x,y,located_x,located_y,error_mm,limit_error_mm\n";
    auto row = [&](const char* kind, const AccuracyShot& s) {
        out << kind << ',' << s.truth.x << ',' << s.truth.y << ',';
        // A refused shot leaves its three located fields empty, and a missing limit leaves the
        // last one empty, so each row keeps seven columns. The error is never written as -1.
        if (s.located) {
            out << s.located->x << ',' << s.located->y << ',' << error_of(s, s.located);
        } else {
            out << ",,";
        }
        out << ',';
        if (s.limit) out << error_of(s, s.limit);
        out << '\n';
    };
    // Ten significant digits in place of the stream's default six, which would round away the
    // small differences between true and located positions.
    out.precision(10);
    for (const AccuracyShot& s : run.random) row("random", s);
    for (const AccuracyShot& s : run.grid) row("grid", s);
    // Flushed before the state is tested, so that a write failing only when the buffer empties, as
    // on a full disk, is still noticed.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

// Checks the arguments and reads the calibration before the simulation starts, so a mistake there
// costs no waiting. Returns 2 for bad usage and 1 when a file cannot be read or written.
int accuracy(const Args& args) {
    AccuracyOptions o;
    std::string output, csv, cal_file;
    CommandLine line("accuracy",
                     "accuracy [--fw N] [--shots N] [--precise] [--temp C] [--cal FILE] "
                     "[--face CLASS] [--csv FILE] -o FILE.pdf",
                     "Writes the target's accuracy data sheet: shots fired through the virtual "
                     "target, located as the station does, against their true positions.");
    CLI::App& app = line.app();
    app.add_option("--fw", o.fw_version, "the firmware version (default 0)")
        ->check(firmware_version());
    app.add_option("--shots", o.shots, "the random shots (default 2000)")
        ->check(whole_number_within(1, 1e7));
    app.add_flag("--precise", o.precise, "refine the main crossing (\"Precise location\")");
    app.add_option("--temp", o.temperature, "the temperature in degrees C (default 22)")
        ->check(number_within(-40, 60));
    app.add_option("--cal", cal_file, "the calibration file (default: the station's defaults)");
    app.add_option("--face", o.face, "the face whose decimal scores are compared");
    app.add_option("--csv", csv, "also write every shot to this CSV file");
    app.add_option("-o", output, "the PDF file to write");
    if (const auto done = line.parse(args)) return *done;
    // parse() refuses unknown options but leaves plain words in remaining(), for the subcommands
    // that take files. This one takes none.
    if (!line.app().remaining().empty()) return line.usage_error("takes no file names");
    if (output.empty()) return line.usage_error("no output file (-o FILE.pdf)");
    if (!cal_file.empty()) {
        const auto cal = calibration_option("accuracy", cal_file);
        if (!cal) return 1;
        o.cal = *cal;
    }
    AccuracyRun run;
    try {
        // An option value may pass the parser's checks and still be rejected by the run. That
        // counts as bad usage, hence exit code 2.
        run = measure_accuracy(o);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "halvik-tool accuracy: %s\n", e.what());
        return 2;
    }
    std::printf("%s\n%s\n", stats_line("Located positions", run.located).c_str(),
                stats_line("Quantisation limit", run.limit).c_str());
    // The CSV comes before the PDF, so when it fails the command ends with no PDF written.
    if (!csv.empty() && !write_csv(csv, run)) {
        std::fprintf(stderr, "halvik-tool accuracy: cannot write %s\n", csv.c_str());
        return 1;
    }
    NoOpener opener;
    const bool written = write_report("Accuracy report", output, opener, [&](PdfDocument& doc) {
        PdfPage page = doc.add_page();
        draw_sheet(page, run, o);
    });
    return written ? 0 : 1;
}

}  // namespace halvik::tool
