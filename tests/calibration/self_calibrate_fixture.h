#pragma once
// A calibration group shot at a target whose true calibration is known: frames made from the
// geometry, the session archive and the measured-distance file written to a temporary working
// folder, a station with a recording port, and a prompter that answers from a script.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "calibration/self_calibrate.h"
#include "core/prompter.h"
#include "location/geometry.h"
#include "reports/file_opener.h"
#include "session/npz_writer.h"
#include "session/session_fakes.h"
#include "support/fake_serial_port.h"
#include "support/scripted_prompter.h"
#include "support/synthetic_frame.h"
#include "target_link/target_link.h"

namespace halvik::testing {

// The two file questions as the scripted prompter records them: title and first pattern.
inline const std::string kRawFileAsked = std::string(kRawFileQuestion) + "|*.npz";
inline const std::string kDistanceFileAsked = std::string(kDistanceFileQuestion) + "|*.csv";

class RecordingOpener : public FileOpener {
  public:
    bool open_file(const std::filesystem::path& file) override {
        opened.push_back(file);
        return true;
    }
    std::vector<std::filesystem::path> opened;
};

// Runs the test inside a temporary working folder (the autosave file and the report go there).
class WorkingFolder {
  public:
    WorkingFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(data_.root());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    std::filesystem::path path() const { return data_.root(); }

  private:
    TempDataDir data_;
    std::filesystem::path previous_;
};

// The group in firing order (shot 1 first), a few centimetres across, without symmetry.
inline std::vector<Point> firing_order_group() {
    return {{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}};
}

// A target whose microphones sit a little off the nominal places and whose sound travels
// faster than the temperature reading says: what the calibration has to find.
struct TrueTarget {
    CalibrationRecord cal;
    std::vector<int> readings;  // one per shot, firing order
    double f = kDefaultTimerRate;
};

inline TrueTarget air_target_off_nominal() {
    TrueTarget t;
    t.readings = {178, 179, 180, 179, 179};  // mean 179: 23 C, 345.238 m/s by the model
    t.cal.cal_temp = 179;
    t.cal.v = sound_speed_at_reading(179) + 1.4;
    t.cal.M1x += 0.15;
    t.cal.M2y -= 0.2;
    t.cal.M3x -= 0.1;
    t.cal.M4y += 0.12;
    return t;
}

// The captures a target reports for each shot of `group`, firing order.
inline std::vector<std::array<int, 4>> frames_of(const TrueTarget& t,
                                                 const std::vector<Point>& group) {
    std::vector<std::array<int, 4>> rows;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const auto frame = frame_for_shot(group[i].x, group[i].y, t.cal, t.f, t.readings[i]);
        rows.push_back({frame.ICR1, frame.ICR3, frame.ICR4, frame.ICR5});
    }
    return rows;
}

// The archive as the session writes it: positions newest first, frames and readings oldest
// first.
inline void write_group_archive(const std::filesystem::path& file,
                                const std::vector<Point>& positions,
                                const std::vector<std::array<int, 4>>& frames,
                                const std::vector<int>& readings) {
    std::vector<double> shots;
    for (auto p = positions.rbegin(); p != positions.rend(); ++p) {
        shots.push_back(p->x);
        shots.push_back(p->y);
    }
    std::vector<std::int64_t> raw;
    for (const auto& row : frames) raw.insert(raw.end(), row.begin(), row.end());
    const std::vector<std::int64_t> temp(readings.begin(), readings.end());
    write_npz(file, {{"shots", npy_float64(shots, {positions.size(), 2})},
                     {"raw", npy_int64(raw, {frames.size(), 4})},
                     {"timestamps", npy_float64({}, {0})},
                     {"discipline", npy_int64({2}, {1})},
                     {"scores", npy_float64({}, {0})},
                     {"name", npy_text("Tester")},
                     {"temp", npy_int64(temp, {temp.size()})},
                     {"date", npy_text("17-Dec-2026")}});
}

// The measured hole distances as the operator writes them down: to a tenth of a millimetre,
// the whole matrix, semicolons between fields.
inline void write_distance_file(const std::filesystem::path& file,
                                const std::vector<Point>& holes) {
    std::ofstream out(file);
    out << "shot";
    for (std::size_t b = 0; b < holes.size(); ++b) out << ";" << b + 1;
    out << "\n";
    for (std::size_t a = 0; a < holes.size(); ++a) {
        out << a + 1;
        for (std::size_t b = 0; b < holes.size(); ++b) {
            char field[32];
            std::snprintf(field, sizeof field, ";%.1f",
                          std::hypot(holes[a].x - holes[b].x, holes[a].y - holes[b].y));
            out << field;
        }
        out << "\n";
    }
}

// The station around the workflow: a recording port at index 0 behind a target link, the
// session windows, a scripted prompter and a recording report opener.
struct CalibrationStation {
    explicit CalibrationStation(std::uint16_t fw_version = 10)
        : station("airrifle", false, fw_version), link{station.main, factory, station.clock, [] {
                                                           return std::vector<std::string>{};
                                                       }} {
        // Opening a window clears the fake port's record of writes; keep our own.
        station.port->set_responder(
            [this](FakeSerialPort&, const Bytes& b) { received.push_back(b); });
    }

    SelfCalibrationIO io(SessionParent* window) {
        SelfCalibrationIO io(station.main);
        io.prompter = &prompter;
        io.target = &link;
        io.window = window;
        io.opener = &opener;
        return io;
    }
    FakeSerialPort& port() { return *station.port; }
    // The five writes of a calibration upload, from its "w" on; none when nothing was uploaded.
    std::vector<Bytes> upload_writes() const {
        const auto w = std::find(received.begin(), received.end(), Bytes{'w'});
        return {w, w + std::min<std::ptrdiff_t>(5, received.end() - w)};
    }

    FakeStation station;
    FakeSerialPortFactory factory;
    TargetLink link;
    ScriptedPrompter prompter;
    RecordingOpener opener;
    std::vector<Bytes> received;  // every write to the target's port, in order
};

}  // namespace halvik::testing
