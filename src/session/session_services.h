#pragma once
// The subsystems a session hands results to. The range link, the calibration workflow and the
// reports implement these interfaces (they build on the session, not the other way round).

#include <array>
#include <string>
#include <vector>

#include "core/shot_snapshot.h"
#include "core/views.h"
#include "faces/draw_functions.h"
#include "session/report_data.h"

namespace halvik {

class Prompter;
class SessionJournal;
class Speaker;

// One counted shot or miss for the range server, copied out of the session.
struct ShotUpload {
    std::string address;  // setting `master_ip_address`
    int port = 0;         // setting `port_out`
    int lane = 0;
    std::string value;  // the face's decimal score as the shortest decimal text ("10.4", "9.0")
    int index = 0;      // `shot_counter` after the shot counted
    std::array<double, 2> xy{0.0, 0.0};  // `last_shot_XY` in mm
};

class ShotUploader {
  public:
    virtual ~ShotUploader() = default;
    // Returns at once; the message goes out on a short-lived thread that holds the copy.
    virtual void send_shot_data_to_server(ShotUpload shot) = 0;
};

class CalibrationLauncher {
  public:
    virtual ~CalibrationLauncher() = default;
    // Runs the self-calibration ("all": positions and sound speed, "v": sound speed only).
    // It ends by reopening the shooting window, so the calling session is gone afterwards.
    virtual void self_calibrate(const std::string& mode) = 0;
};

// A report as the session hands it off: what it shows, and the file (UTF-8) it goes to.
struct SessionReport {
    SessionReportData data;
    std::string filename;
};

struct BulletTestReport {
    BulletTestReportData data;
    std::string filename;
};

struct ShotsPrintout {
    std::string title;                // "Shots Report - %s, %s, %s" of shooter, discipline, date
    std::vector<double> shot_values;  // `all_shots_decimals`
    ShotList shots;
    std::string filename;
    double X_scale = 1.0;  // setting `printer_X`
    double Y_scale = 1.0;  // setting `printer_Y`
    double caliber = 4.5;
    std::vector<CovarianceRow> covariances;  // row for row with `shots`
    std::vector<std::string> line_scores;    // with `shot_values`: a line shot's other score
};

// What became of a report: the shooter must know when there is no file, or no viewer showed it.
enum class ReportOutcome { OPENED, NOT_OPENED, NOT_WRITTEN };

class ReportWriter {
  public:
    virtual ~ReportWriter() = default;
    virtual ReportOutcome make_report(const SessionReport& report) = 0;
    virtual ReportOutcome make_bullet_test_report(const BulletTestReport& report) = 0;
    virtual ReportOutcome print_shots_report(const ShotsPrintout& printout) = 0;
};

// What the shooting window gives its session; a null entry means the subsystem is not wired,
// and the hand-off to it is skipped with a console line.
struct SessionServices {
    ShotUploader* uploader = nullptr;
    CalibrationLauncher* calibration = nullptr;
    ReportWriter* reports = nullptr;
    Prompter* prompter = nullptr;
    Speaker* speaker = nullptr;  // null: the station's espeak-ng speaker
    // Where the range link reads the match shots; the session registers itself for its life.
    ShotSnapshotProvider* shot_snapshots = nullptr;
    // Where every shot, removal and phase change is journalled; null: no journal.
    SessionJournal* journal = nullptr;
};

}  // namespace halvik
