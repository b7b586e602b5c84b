// halvik-tool witness SESSION.npz DISTANCES.csv [--fw N] [--precise] [--paper MM]
//
// The target's health check between calibrations: a group whose hole-to-hole distances were
// measured on the paper (the self-calibration's distance file) against the positions the
// station located for it. Nothing is calibrated or changed. Prints every pair, the RMS of the
// differences and a verdict against the accuracy sheet's figure for this target: the pair
// distances may differ by twice the spread that the location error of two shots (sqrt(2) times
// the sheet's RMS) and the paper's own measuring error (--paper, 0.1 mm) give together.

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "accuracy_run.h"
#include "calibration/distance_match.h"
#include "calibration/self_calibrate.h"
#include "session/npz_reader.h"
#include "tool_args.h"

namespace halvik::tool {

int witness(const Args& args) {
    std::vector<std::string> files;
    AccuracyOptions sheet;
    double paper = 0.1;
    CommandLine line("witness",
                     "witness SESSION.npz DISTANCES.csv [--fw N] [--precise] [--paper MM]",
                     "Checks a measured group against the positions the station located for it "
                     "and the accuracy sheet's figure; nothing is changed.");
    CLI::App& app = line.app();
    app.add_option("SESSION.npz DISTANCES.csv", files, "the session and the measured distances");
    app.add_option("--fw", sheet.fw_version, "the firmware version (default 0)")
        ->check(firmware_version());
    app.add_flag("--precise", sheet.precise, "refine the main crossing (\"Precise location\")");
    app.add_option("--paper", paper, "the measuring error on the paper in mm (default 0.1)")
        ->check(number_within(0, std::numeric_limits<double>::max()));
    if (const auto done = line.parse(args)) return *done;
    if (files.size() != 2) return line.usage();

    std::vector<Point> located;
    DistanceMatrix measured;
    try {
        for (const auto& shot : read_session_archive(files[0]).shots) {
            located.push_back({shot[0], shot[1]});
        }
        measured = self_calibrate::load_shot_distances(files[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvik-tool witness: %s\n", e.what());
        return 1;
    }
    if (measured.size() != located.size() || located.size() < 3) {
        std::fprintf(stderr,
                     "halvik-tool witness: %zu holes measured for %zu located shots (at least "
                     "three, the same number)\n",
                     measured.size(), located.size());
        return 1;
    }
    // The holes' numbers on the paper need not follow the firing order: the measured group is
    // rebuilt and matched to the located shots as the self-calibration does.
    std::vector<Point> holes;
    try {
        const auto group = self_calibrate::calc_group(measured);
        if (!group) throw CalibrationInputError("the distances do not rebuild a group");
        holes = match_shots(located, *group);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvik-tool witness: %s\n", e.what());
        return 1;
    }
    const DistanceMatrix on_paper = calc_distances(holes);
    const DistanceMatrix by_station = calc_distances(located);

    double squares = 0;
    int pairs = 0;
    std::printf("pair  paper mm  located mm  difference mm\n");
    for (std::size_t a = 0; a + 1 < located.size(); ++a) {
        for (std::size_t b = a + 1; b < located.size(); ++b) {
            const double d = by_station[a][b] - on_paper[a][b];
            std::printf("%zu-%zu  %8.2f  %10.2f  %+13.2f\n", a + 1, b + 1, on_paper[a][b],
                        by_station[a][b], d);
            squares += d * d;
            ++pairs;
        }
    }
    const double rms = std::sqrt(squares / pairs);

    double figure = 0;
    try {
        figure = measure_accuracy(sheet).located.rms;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "halvik-tool witness: %s\n", e.what());
        return 2;
    }
    const double allowed = 2 * std::sqrt(2 * figure * figure + paper * paper);
    std::printf(
        "RMS difference %.3f mm; accuracy sheet RMS %.4f mm, paper %.2f mm: allowed "
        "%.3f mm\n",
        rms, figure, paper, allowed);
    std::printf("%s\n", rms <= allowed ? "within specification" : "recalibrate");
    return 0;
}

}  // namespace halvik::tool
