#pragma once
// The self-calibration of a target from a shot group whose hole distances were measured: load
// the group's frames and the distances, rebuild the measured group, fit the calibration, upload
// it, write the calibration report and replay the group with the new values in a fresh shooting
// window. The constructor runs the whole workflow.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calibration/batch_solve.h"
#include "calibration/distance_match.h"
#include "core/main_window.h"
#include "faces/draw_functions.h"

namespace halvik {

class FileOpener;
class Prompter;
class SessionParent;
struct TargetLink;

// An input the calibration cannot use: an unreadable or malformed file, distances that belong
// to another group, measured distances that do not form a group.
class CalibrationInputError : public CalibrationFailed {
  public:
    using CalibrationFailed::CalibrationFailed;
};

// The workflow stopped at a failing step; what() says which and why. Values already uploaded
// stay on the target.
class CalibrationAbandoned : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the workflow reaches around it. Null pointers switch a step off, which is how the
// command-line tool runs it without a window or a target.
struct SelfCalibrationIO {
    explicit SelfCalibrationIO(MainWindow& main_window) : mw(main_window) {}

    MainWindow& mw;  // working calibration, firmware version, timer rate, printer factors
    Prompter* prompter = nullptr;  // the file and distance questions; null: none asked
    // Files chosen beforehand: when set, the question for that file is not asked.
    std::optional<std::filesystem::path> raw_file;
    std::optional<std::filesystem::path> distance_file;
    TargetLink* target = nullptr;     // the calibration upload; null: nothing uploaded
    SessionParent* window = nullptr;  // reset and replay; null: no replay
    // The calibration report; none: no report.
    std::optional<std::filesystem::path> report_file = std::filesystem::path("cal_report.pdf");
    FileOpener* opener = nullptr;  // opens the finished report; null: not opened
};

// Sound speed at a mean temperature reading: T = (reading - 82) * 23/97 C, v = 331.3 + 0.606 T.
double sound_speed_at_reading(double reading);

inline constexpr const char* kRawFileQuestion =
    "File containing raw shot data, cancel to use current data";
inline constexpr const char* kDistanceFileQuestion =
    "csv file containing shot distances, cancel to give just one dimension";

class self_calibrate {
  public:
    // Runs the workflow with mode "all" (microphone positions and sound speed) or "v" (sound
    // speed only). Throws CalibrationAbandoned when a step fails.
    self_calibrate(SelfCalibrationIO io, std::string mode);

    // --- the steps, in the order the constructor runs them ---
    // The two files: the raw-data file ("shot_data.npz" when cancelled) and the distance file
    // (none: typed in).
    void ask_files();
    void load_data(const std::filesystem::path& raw_file,
                   const std::optional<std::filesystem::path>& distance_file);
    // n(n-1)/2 questions "Manual shot enter"; a cancelled or absent answer leaves 0.
    DistanceMatrix manual_dist_enter(int n);
    void set_default_cal_AIR();
    void calibrate_target();
    // The candidate becomes the working calibration and is uploaded.
    void update_cal_values();
    void reprint_practise(SessionParent& window);

    // --- pure helpers ---
    // The group rebuilt from its distances: shot 1 at the origin, shot 2 on the x axis, shot 3
    // above it. Nothing (with a console line) for a matrix that is not square or has fewer than
    // three shots. Throws CalibrationInputError when shots 1 to 3 do not form a triangle or
    // shots 1 and 2 are at the same place.
    static std::optional<std::vector<Point>> calc_group(const DistanceMatrix& distances);
    // The shot distance file; throws CalibrationInputError.
    static DistanceMatrix load_shot_distances(const std::filesystem::path& file);
    // Moves the positions so that their mean is at the origin; returns them.
    static ShotList& center_shots(ShotList& positions);
    // Each position's distance from the mean of all, after centring them in place.
    static std::vector<double> calc_dists(ShotList& positions);

    // The candidate calibration as a record, and back.
    CalibrationRecord candidate() const;
    void set_candidate(const CalibrationRecord& cal);

    std::string cal_mode;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    double v = 0;
    double vx_13 = 1.0, vx_24 = 1.0, offset_13 = 0.0, offset_24 = 0.0;
    double cal_temp = 0;

    CaptureRows rawdata;               // frames, newest first
    std::vector<double> tempdata;      // readings, newest first
    std::vector<Point> ETS_shots;      // stored positions, oldest first
    DistanceMatrix meas_dist;          // from the rebuilt group, rows following the frames
    std::vector<Point> measured_hits;  // rebuilt group, newest first

    // Results for the report and the caller.
    double initial_self_deviation = 0;
    double final_self_deviation = 0;
    ShotList located_centred;         // the group located with the new values, centred
    ShotList measured_centred;        // the rebuilt group matched to it, centred
    double final_distance_error = 0;  // mean pair-distance error after the fit, mm

  private:
    void run();
    SelfCalibrationIO io_;
    std::optional<std::filesystem::path> raw_file_;
    std::optional<std::filesystem::path> distance_file_;
};

}  // namespace halvik
