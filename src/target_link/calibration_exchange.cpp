#include "target_link/calibration_exchange.h"

#include <exception>

#include "core/console.h"
#include "core/scoped_count.h"
#include "protocol/calibration_block.h"
#include "protocol/commands.h"
#include "protocol/firmware.h"
#include "protocol/replies.h"
#include "target_link/busy_target.h"
#include "target_link/calibration_file.h"
#include "target_link/port_discovery.h"

namespace halvik {
namespace {

// Versions below this keep only the microphone positions and cal_temp.
constexpr std::uint16_t kFirstVersionKeepingSoundSpeed = 6;
// The version query counts the waiting bytes this many times without pausing.
constexpr int kVersionChecks = 201;

void show_message(MainWindow& mw, const std::string& text) {
    if (mw.view != nullptr) {
        mw.view->main_window_message(text);
    }
}

// Both limits belong to the plausible range: for M1x a value of 400 passes and 400.1 does not.
struct Bound {
    const char* name;
    double low;
    double high;
};

// A busy target's frames may land on its reply; then the query is asked again.
ReplyAmongFrames query_until_undisturbed(SerialPort& port, Clock& clock, const Bytes& query,
                                         std::size_t reply_size, const ReplyWait& wait,
                                         const char* what) {
    ReplyAmongFrames answer;
    for (int attempt = 1; attempt <= kDisturbedQueryAttempts; ++attempt) {
        answer = query_among_frames(port, clock, query, reply_size, wait);
        if (answer.outcome != ReplyOutcome::DISTURBED) break;
        console::printf("Shot frames disturbed the %s (attempt %d of %d)", what, attempt,
                        kDisturbedQueryAttempts);
    }
    return answer;
}

}  // namespace

void get_fw_version(TargetLink& link) {
    MainWindow& mw = link.mw;
    auto port = mw.target.required_port();
    const ReplyAmongFrames answer =
        query_until_undisturbed(*port, link.clock, version_command(), kVersionReplySize,
                                ReplyWait{2, kVersionChecks, 0}, "version reply");
    const bool answered = answer.outcome == ReplyOutcome::ANSWERED;
    const std::uint16_t version = answered ? decode_version_reply(answer.reply) : 0;
    if (!answered) {
        console::line("FW timer timeout");
    }
    mw.target.fw_version = version;
    show_message(mw, "FW version " + std::to_string(version));
    if (version > 1000 && version < 4000) {
        console::line("Changing f to 2MHz");
    }
    const auto family = firmware_family(version);
    // Every family has its own rate: a family-0 target that replaces a slow one counts at
    // 16 MHz again, or its shots would land at an eighth of their distances. Outside every
    // family the rule of the versions alone applies.
    mw.target.f = family ? family->timer_rate : timer_rate_for_version(version, mw.target.f);
    if (family) {
        mw.target.model_label = family->model_label;
        if (mw.view != nullptr) {
            mw.view->set_target_label(family->model_label);
        }
    }
}

// Microphone positions and cal_temp are left as read. Version 5 gets the default v and offsets,
// version 6 keeps its own. A target whose version could not be read has version 0 and is treated
// like the old ones.
void restore_default_cal_except_temp(CalibrationRecord& cal, std::uint16_t fw_version) {
    const CalibrationRecord defaults;
    if (fw_version < kFirstVersionKeepingSoundSpeed) {
        cal.v = defaults.v;
        cal.offset_13 = defaults.offset_13;
        cal.offset_24 = defaults.offset_24;
    } else {
        console::line("using all cal values from target");
    }
    cal.vx_13 = defaults.vx_13;
    cal.vx_24 = defaults.vx_24;
}

void restore_to_default_cal(MainWindow& mw) {
    mw.target.set_calibration(CalibrationRecord{});
}

void send_cal(TargetLink& link) {
    auto port = link.mw.target.required_port();
    write_calibration_upload(link.mw.target.calibration(),
                             [&](const Bytes& bytes) { port->send(bytes); });
}

std::string first_implausible_value(const CalibrationRecord& cal) {
    // Nominal positions +-500 mm, sound speed 344 +-500 m/s.
    const Bound bounds[] = {
        {"M1x", -600, 400},         {"M1y", -615, 385},    {"M2x", -400, 600},
        {"M2y", -615, 385},         {"M3x", -400, 600},    {"M3y", -385, 615},
        {"M4x", -600, 400},         {"M4y", -385, 615},    {"v", -156, 844},
        {"vx_13", 0.95, 1.2},       {"vx_24", 0.95, 1.2},  {"offset_13", -2000, 2000},
        {"offset_24", -2000, 2000}, {"cal_temp", 75, 275},
    };
    // Values and bounds are paired by position alone, so the table must keep the order and the
    // number of the record's values. A new value in the record needs its row here, or the loop
    // would read past the table.
    const auto values = cal.values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] > bounds[i].high || values[i] < bounds[i].low) {
            return bounds[i].name;
        }
    }
    return {};
}

bool calibration_sanity_check(TargetLink& link) {
    MainWindow& mw = link.mw;
    if (mw.target.fw_version > 3000 && mw.target.fw_version < 4000) {
        console::line("Omitting sanity check, linear cal detected");
        return true;
    }
    const std::string bad = first_implausible_value(mw.target.calibration());
    if (bad.empty()) {
        return true;
    }
    console::printf("Implausible calibration value %s", bad.c_str());
    load_last_cal(link);
    return false;
}

void load_last_cal(TargetLink& link) {
    MainWindow& mw = link.mw;
    console::line("Cal data corrupted, loading old data");
    // Each round uploads and reads back, and the read checks again: a target that does not
    // store what it is sent gets the last calibration once and the defaults once, no more.
    if (link.fallback_depth >= 2) {
        console::line("Target does not keep the calibration it is sent, using default values");
        mw.target.use_calibration(CalibrationRecord{});
        show_message(mw, "Target does not keep its calibration");
        return;
    }
    const ScopedCount depth(link.fallback_depth);
    bool uploaded = false;
    if (link.fallback_depth == 1) {
        try {
            mw.target.set_calibration(
                read_calibration_file(mw.settings.data_dir() / kLastCalibrationFile));
            send_cal(link);
            uploaded = true;
        } catch (const std::exception& e) {
            console::printf("Last calibration not usable: %s", e.what());
        }
    }
    if (!uploaded) {
        console::line("restoring default calibration values");
        restore_to_default_cal(mw);
        send_cal(link);
    }
    link.clock.pause(1);
    get_cal(link);
}

// The calibration read from the target is good whether or not its copy can be kept: a file
// that cannot be written is told and the connection goes on.
void autosave_cal(TargetLink& link) {
    try {
        write_calibration_file(link.mw.settings.data_dir() / kLastCalibrationFile,
                               link.mw.target.calibration());
    } catch (const std::exception& e) {
        console::printf("Calibration not saved: %s", e.what());
        link.mw.write_failures.report(
            WriteKind::calibration,
            std::string("Cannot save the calibration to ") + kLastCalibrationFile);
    }
}

void get_cal(TargetLink& link) {
    MainWindow& mw = link.mw;
    try {
        mw.target.clear_pipeline_calibration();
        show_message(mw, "Fetching calibration data");
        auto port = mw.target.required_port();
        const ReplyAmongFrames answer = query_until_undisturbed(
            *port, link.clock, read_calibration_command(), kCalibrationBlockSize,
            ReplyWait{2, kCalibrationChecks, 0.5}, "calibration block");
        if (answer.outcome == ReplyOutcome::DISTURBED) {
            // Never taken for an implausible calibration: that would overwrite the target's.
            throw CalibrationTimeout("the calibration could not be told apart from shot frames");
        }
        if (answer.outcome != ReplyOutcome::ANSWERED) {
            throw CalibrationTimeout("the calibration did not arrive");
        }
        const Bytes& block = answer.reply;
        CalibrationRecord cal = decode_calibration_block(block);
        restore_default_cal_except_temp(cal, mw.target.fw_version);
        mw.target.use_calibration(cal);
        mw.settings.calibrated = true;
        if (!calibration_sanity_check(link)) {
            return;  // the fallback has read, checked and saved its replacement
        }
        autosave_cal(link);
        show_message(mw, "Calibration data OK");
    } catch (const std::exception& e) {
        console::line("Error in fetch calibration");
        console::line(e.what());
        // Restart the connection so that it reads again; a target that keeps failing ends
        // the retries with the error.
        mw.settings.calibrated = false;
        if (link.calibration_retry_depth >= kCalibrationRetries) {
            throw;
        }
        const ScopedCount depth(link.calibration_retry_depth);
        open_serial(link);
    }
}

bool load_calibration_from_file(TargetLink& link, Prompter& prompter) {
    MainWindow& mw = link.mw;
    if (!prompter.ok_cancel("Warning", "Replace current calibration data ?")) {
        return false;
    }
    const auto file = prompter.open_file("Open calibration file",
                                         {{"Calibration files", "*.cal"}, {"All files", "*"}},
                                         mw.settings.data_dir().string());
    if (!file) {
        return false;
    }
    CalibrationRecord loaded;
    try {
        loaded = read_calibration_file(*file);
    } catch (const CalibrationFileError& e) {
        console::printf("Calibration file refused: %s", e.what());
        prompter.warning("Calibration", std::string("The file was not loaded: ") + e.what());
        return false;
    }
    const CalibrationRecord previous = mw.target.calibration();
    mw.target.set_calibration(loaded);
    try {
        send_cal(link);
    } catch (const std::exception& e) {
        // The target keeps its old calibration, so the station does too.
        mw.target.set_calibration(previous);
        console::printf("Calibration upload failed: %s", e.what());
        prompter.warning("Calibration", std::string("The calibration was not sent: ") + e.what());
        return false;
    }
    link.clock.pause(1);
    try {
        get_cal(link);
    } catch (const std::exception& e) {
        console::printf("Reading the calibration back failed: %s", e.what());
        prompter.warning("Calibration",
                         std::string("The calibration could not be read back: ") + e.what());
        return false;
    }
    // A read that failed restarts the connection, which may find no target: then nothing was
    // read back, although no error came through.
    if (!mw.settings.calibrated) {
        prompter.warning("Calibration", "The calibration could not be read back: no target");
        return false;
    }
    return true;
}

}  // namespace halvik
