// Speed of the whole self-calibration without windows or a target: reading the session
// archive and the distance file, rebuilding and matching the measured group, both fits and the
// final location, on groups fired at the virtual target whose microphones sit a few tenths of a
// millimetre off their nominal places. The counters give the calibration's effect: the mean
// located-distance error against the true holes and the self deviation, before and after.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calibration/self_calibrate.h"
#include "core/console.h"
#include "core/main_window.h"
#include "core/settings_data.h"
#include "session/npz_writer.h"
#include "shot_physics.h"

namespace {

using halvik::CalibrationRecord;
using halvik::Point;

constexpr std::uint16_t kFirmware = 10;  // an air target: 16 MHz timer, tight limits
constexpr double kF = halvik::kDefaultTimerRate;

const std::vector<Point> kHoles{{-12, 8}, {15, 21}, {4, -17},  {-20, -5}, {9, 3},
                                {-3, 30}, {22, -9}, {-8, -24}, {27, 12},  {-25, 17}};

// The target as built: every microphone a few tenths of a millimetre off (times `scale`), sound a
// little faster than the temperature reading says.
CalibrationRecord true_calibration(double scale) {
    CalibrationRecord c;
    c.cal_temp = 179;
    c.v = halvik::sound_speed_at_reading(179) + 1.6;
    c.M1x += 0.45 * scale;
    c.M1y -= 0.2 * scale;
    c.M2x -= 0.3 * scale;
    c.M2y -= 0.4 * scale;
    c.M3x -= 0.35 * scale;
    c.M3y += 0.25 * scale;
    c.M4x += 0.2 * scale;
    c.M4y += 0.4 * scale;
    return c;
}

struct QuietConsole {
    QuietConsole() {
        previous = halvik::console::set_sink([](const std::string&) {});
    }
    ~QuietConsole() { halvik::console::set_sink(std::move(previous)); }
    halvik::console::Sink previous;
};

double mean_distance_error(const std::vector<Point>& located, const std::vector<Point>& truth) {
    return halvik::compare_distances(halvik::calc_distances(located), halvik::calc_distances(truth))
        ->error;
}

// A session archive and a distance file for the first n holes, in a folder of their own.
class Group {
  public:
    Group(std::size_t n, double scale) : holes_(kHoles.begin(), kHoles.begin() + long(n)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "halvik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        const CalibrationRecord truth = true_calibration(scale);
        std::vector<std::int64_t> raw;
        std::vector<std::int64_t> temp;
        for (std::size_t i = 0; i < n; ++i) {
            const auto reading = static_cast<std::uint16_t>(178 + i % 3);
            const auto c = halvik::sim::shot_captures(truth, holes_[i].x, holes_[i].y, reading, kF,
                                                      1000.0 + 37.0 * double(i));
            raw.insert(raw.end(), c.begin(), c.end());
            temp.push_back(reading);
            frames_.push_back({c[0], c[1], c[2], c[3]});
        }
        // What the station located live, with the nominal microphones: newest first.
        start_ = CalibrationRecord{};
        start_.cal_temp = 179;
        start_.v = halvik::sound_speed_at_reading(179);
        located_before_ =
            halvik::calc_all_shots(frames_, start_, kF, 0.05, halvik::SolveMode::MAIN).main;
        std::vector<double> shots;
        for (auto p = located_before_.rbegin(); p != located_before_.rend(); ++p) {
            shots.push_back(p->x);
            shots.push_back(p->y);
        }
        halvik::write_npz(archive(), {{"shots", halvik::npy_float64(shots, {n, 2})},
                                      {"raw", halvik::npy_int64(raw, {n, 4})},
                                      {"timestamps", halvik::npy_float64({}, {0})},
                                      {"discipline", halvik::npy_int64({2}, {1})},
                                      {"scores", halvik::npy_float64({}, {0})},
                                      {"name", halvik::npy_text("Bench")},
                                      {"temp", halvik::npy_int64(temp, {n})},
                                      {"date", halvik::npy_text("18-Dec-2026")}});
        std::ofstream out(distances());
        out << "shot";
        for (std::size_t b = 0; b < n; ++b) out << ";" << b + 1;
        out << "\n";
        for (std::size_t a = 0; a < n; ++a) {
            out << a + 1;
            for (std::size_t b = 0; b < n; ++b) {
                char field[32];
                std::snprintf(field, sizeof field, ";%.1f",
                              std::hypot(holes_[a].x - holes_[b].x, holes_[a].y - holes_[b].y));
                out << field;
            }
            out << "\n";
        }
    }
    ~Group() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path archive() const { return dir_ / "group.npz"; }
    std::filesystem::path distances() const { return dir_ / "distances.csv"; }
    std::filesystem::path folder() const { return dir_; }

    double error_before() const { return mean_distance_error(located_before_, holes_); }
    double error_after(const CalibrationRecord& fitted) const {
        return mean_distance_error(
            halvik::calc_all_shots(frames_, fitted, kF, 0.05, halvik::SolveMode::MAIN).main,
            holes_);
    }

  private:
    std::vector<Point> holes_;
    std::filesystem::path dir_;
    halvik::CaptureRows frames_;
    CalibrationRecord start_;
    std::vector<Point> located_before_;
};

void BM_calibrate_target(benchmark::State& state) {
    QuietConsole quiet;
    // Scale 1: a few tenths of a millimetre, which the speed sweep alone absorbs; scale 4: over a
    // millimetre, so the coordinate sweeps run too.
    const Group group(static_cast<std::size_t>(state.range(0)), double(state.range(2)));
    const std::string mode = state.range(1) ? "all" : "v";
    std::filesystem::create_directories(group.folder() / "settings");
    halvik::MainWindow mw(halvik::Settings_data(group.folder() / "settings"));
    mw.target.fw_version = kFirmware;
    mw.target.f = kF;
    halvik::SelfCalibrationIO io(mw);
    io.raw_file = group.archive();
    io.distance_file = group.distances();
    io.report_file.reset();

    double initial_self = 0, final_self = 0;
    CalibrationRecord fitted;
    for (auto _ : state) {
        const halvik::self_calibrate run(io, mode);
        initial_self = run.initial_self_deviation;
        final_self = run.final_self_deviation;
        fitted = run.candidate();
        benchmark::DoNotOptimize(fitted);
    }
    state.counters["dist_err_before_mm"] = group.error_before();
    state.counters["dist_err_after_mm"] = group.error_after(fitted);
    state.counters["self_dev_before_mm"] = initial_self;
    state.counters["self_dev_after_mm"] = final_self;
}
BENCHMARK(BM_calibrate_target)
    ->ArgNames({"shots", "all", "offset_scale"})
    ->ArgsProduct({{5, 10}, {1, 0}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
