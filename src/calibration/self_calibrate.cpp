/*
 * Runs a self-calibration from the constructor: a starting candidate is set, the files are chosen
 * and loaded, the candidate is fitted, made the working calibration and uploaded, and the group is
 * reported and replayed. The candidate lives in the members x1 to cal_temp, which the steps read
 * and write in turn, so their order matters. Calibration, serial and range failures leave as
 * CalibrationAbandoned with the name of the step under way.
 */
#include "calibration/self_calibrate.h"

#include <algorithm>
#include <cstdio>

#include "calibration/optimiser.h"
#include "core/console.h"
#include "core/prompter.h"
#include "protocol/calibration_block.h"
#include "protocol/firmware.h"
#include "reports/calibration_report.h"
#include "session/session_files.h"
#include "session/session_parent.h"
#include "target_link/calibration_exchange.h"

namespace halvik {
namespace {

bool is_family_0(std::uint16_t fw_version) {
    // A version without a known family counts as not family 0 and so gets the loose limits.
    const auto family = firmware_family(fw_version);
    return family && family->number == 0;
}

// Tight limits for the older air targets, loose ones for the others.
struct Limits {
    double treshold;
    double sweep;
};
Limits limits_for(std::uint16_t fw_version) {
    if (is_family_0(fw_version)) {
        console::line("using tight limits");
        return {0.05, kTightSweep};
    }
    console::line("using loose limits");
    return {0.15, kLooseSweep};
}

ShotList shot_list(const std::vector<Point>& points) {
    ShotList rows;
    rows.reserve(points.size());
    for (const Point& p : points) rows.push_back({p.x, p.y});
    return rows;
}

class NoOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path&) override { return true; }
};

}  // namespace

self_calibrate::self_calibrate(SelfCalibrationIO io, std::string mode)
    : cal_mode(std::move(mode)), io_(std::move(io)) {
    // Runs when all members are initialised. An exception from here leaves no object behind, so
    // the result members can be read only after the whole workflow succeeded.
    run();
}

void self_calibrate::run() {
    // The step under way, for the message when it fails.
    std::string step = "start";
    try {
        if (cal_mode != "all" && cal_mode != "v") {
            throw CalibrationInputError("unknown calibration mode \"" + cal_mode + "\"");
        }
        // The start values must be in place before load_data, which replaces the speed and
        // `cal_temp` with those from the readings; set later, they would undo that.
        if (is_family_0(io_.mw.target.fw_version)) {
            set_default_cal_AIR();
        } else {
            const CalibrationRecord& w = io_.mw.target.calibration();
            CalibrationRecord start = w;
            // The fits vary only the coordinates and the speed, so these four values go into the
            // new calibration as they are set here.
            start.vx_13 = 1.0;
            start.vx_24 = 1.0;
            start.offset_13 = 0.0;
            start.offset_24 = 0.0;
            set_candidate(start);
        }
        step = "choosing the files";
        ask_files();
        step = "loading the shot data";
        load_data(*raw_file_, distance_file_);
        step = "fitting the calibration";
        calibrate_target();
        if (io_.window) {
            step = "replaying the shots";
            reprint_practise(*io_.window);
        }
    } catch (const CalibrationFailed& e) {
        // CalibrationInputError derives from CalibrationFailed, so unusable input arrives here
        // too, for example as "loading the shot data: Shots don't match: 4 measured shots for 5
        // located shots".
        throw CalibrationAbandoned(step + ": " + e.what());
    } catch (const SerialError& e) {
        // The fit's only write is the upload; in the replay it is the window's (a paper feed),
        // after the upload went through.
        const char* what_failed = step == "replaying the shots" ? ": a write to the target failed: "
                                                                : ": upload to the target failed: ";
        throw CalibrationAbandoned(step + what_failed + e.what());
    } catch (const CalibrationRangeError& e) {
        throw CalibrationAbandoned(step + ": upload to the target failed: " + e.what());
    }
}

void self_calibrate::set_default_cal_AIR() {
    set_candidate(CalibrationRecord{});  // the record's defaults are the air target's
}

CalibrationRecord self_calibrate::candidate() const {
    // The numbers are taken by position: two exchanged members would still compile and give a
    // wrong calibration.
    return CalibrationRecord::from_values(
        {x1, y1, x2, y2, x3, y3, x4, y4, v, vx_13, vx_24, offset_13, offset_24, cal_temp});
}

void self_calibrate::set_candidate(const CalibrationRecord& c) {
    x1 = c.M1x;
    y1 = c.M1y;
    x2 = c.M2x;
    y2 = c.M2y;
    x3 = c.M3x;
    y3 = c.M3y;
    x4 = c.M4x;
    y4 = c.M4y;
    v = c.v;
    vx_13 = c.vx_13;
    vx_24 = c.vx_24;
    offset_13 = c.offset_13;
    offset_24 = c.offset_24;
    cal_temp = c.cal_temp;
}

void self_calibrate::ask_files() {
    raw_file_ = io_.raw_file;
    if (!raw_file_) {
        std::optional<std::string> chosen;
        if (io_.prompter) {
            chosen = io_.prompter->open_file(kRawFileQuestion, {{"Shot data", "*.npz"}}, "");
        }
        // A cancelled question, an empty answer and an absent prompter lead to the autosave file,
        // so `raw_file_` has a value when run() dereferences it.
        raw_file_ = chosen && !chosen->empty() ? std::filesystem::path(*chosen)
                                               : std::filesystem::path(kAutosaveFileName);
    }
    distance_file_ = io_.distance_file;
    if (!distance_file_ && io_.prompter) {
        const auto chosen = io_.prompter->open_file(
            kDistanceFileQuestion, {{"csv file", "*.csv"}, {"All files", "*"}}, "");
        if (chosen && !chosen->empty()) distance_file_ = *chosen;
    }
    console::printf("Shot data from %s", raw_file_->string().c_str());
}

void self_calibrate::calibrate_target() {
    const MainWindow& mw = io_.mw;
    const Limits limits = limits_for(mw.target.fw_version);
    CalibrationRecord cal = candidate();
    TrialPool pool(default_fit_threads());  // both fits share its workers

    initial_self_deviation =
        calc_all_shots(rawdata, cal, mw.target.f, limits.treshold, SolveMode::ALL).self_deviation;
    console::printf("Initial self error: %.2f", initial_self_deviation);
    // Above 0.2 the self-deviation fit moves the coordinates first, and the distance fit then
    // starts from its result. Mode "v" skips it because that mode leaves the coordinates alone.
    if (initial_self_deviation > 0.2 && cal_mode == "all" && mw.target.fw_version < 3000) {
        cal = min_self_dev(rawdata, cal, mw.target.f, limits.treshold, limits.sweep, pool);
    }
    cal = calibrate(rawdata, cal, mw.target.f, limits.treshold, meas_dist, limits.sweep,
                    cal_mode == "v" ? FitMode::V : FitMode::ALL, pool);
    set_candidate(cal);
    // Reads the candidate, so set_candidate must come first. The upload precedes the results and
    // the report, so a failure further down leaves the new values on the target.
    update_cal_values();

    const auto located =
        calc_all_shots(rawdata, cal, mw.target.f, limits.treshold, SolveMode::MAIN);
    const auto comparison = compare_distances(calc_distances(located.main), meas_dist);
    if (comparison) final_distance_error = comparison->error;
    located_centred = shot_list(located.main);
    // The measured holes are matched again, now to the positions found with the new values, so
    // that entry i of both lists stands for the same shot. Centring works on these copies and
    // leaves `measured_hits` as it was.
    measured_centred = shot_list(match_shots(located.main, measured_hits));
    center_shots(located_centred);
    center_shots(measured_centred);
    final_self_deviation =
        calc_all_shots(rawdata, cal, mw.target.f, limits.treshold, SolveMode::ALL).self_deviation;
    console::printf("Final self error: %.2f", final_self_deviation);

    if (io_.report_file) {
        NoOpener no_opener;
        FileOpener& opener = io_.opener ? *io_.opener : no_opener;
        const ShotPrintData page{"Calibration report",  located_centred,  mw.settings.printer_X,
                                 mw.settings.printer_Y, measured_centred, final_self_deviation};
        // A report that cannot be written does not undo a calibration already on the target.
        if (!print_shots(page, *io_.report_file, opener)) {
            console::printf("Calibration report not written to %s",
                            io_.report_file->string().c_str());
        }
    }
}

void self_calibrate::update_cal_values() {
    // The working calibration changes before the upload, and a failed write does not bring the old
    // one back here.
    io_.mw.target.set_calibration(candidate());
    console::line("new cal vals");
    for (double value : io_.mw.target.calibration().values()) console::printf("%f", value);
    if (io_.target) send_cal(*io_.target);
}

}  // namespace halvik
