// Speed of the calibration fits: one distance fit and one self-deviation fit of a small group.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "calibration/optimiser.h"
#include "core/console.h"

namespace {

using halvik::CalibrationRecord;
using halvik::Point;

constexpr double kF = halvik::kDefaultTimerRate;

// These holes serve both as the source of the captures and as the measured group, so the distance
// fit has an exact answer apart from the rounding of the counts.
const std::vector<Point> kGroup{{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}, {-3, 30}};

// Captures of the group at the default calibration, each arrival rounded to a whole count.
halvik::CaptureRows captures() {
    const CalibrationRecord c;
    const Point m[4] = {{c.M1x, c.M1y}, {c.M2x, c.M2y}, {c.M3x, c.M3y}, {c.M4x, c.M4y}};
    halvik::CaptureRows rows;
    for (const auto& p : kGroup) {
        std::array<int, 4> row{};
        for (int i = 0; i < 4; ++i) {
            // Millimetres divided by 1000 and by the sound speed give seconds, and the timer rate
            // turns those into counts.
            const double seconds = std::hypot(p.x - m[i].x, p.y - m[i].y) / 1000 / c.v;
            // The same 1000 is added to all four arrivals, so it leaves the differences between
            // microphones unchanged. Rounding moves an arrival by at most half a count.
            row[i] = 1000 + static_cast<int>(std::lround(seconds * kF));
        }
        rows.push_back(row);
    }
    return rows;
}

// Starting point for both fits: M1x, M2y and M3x are wrong by 6, 5 and 4 mm against the
// calibration that made the captures, while M4 and the sound speed are already right.
CalibrationRecord misplaced() {
    CalibrationRecord c;
    c.M1x -= 6;
    c.M2y += 5;
    c.M3x += 4;
    return c;
}

struct QuietConsole {
    QuietConsole() {
        previous = halvik::console::set_sink([](const std::string&) {});
    }
    ~QuietConsole() { halvik::console::set_sink(std::move(previous)); }
    halvik::console::Sink previous;
};

void BM_calibrate_distances(benchmark::State& state) {
    QuietConsole quiet;
    const auto raw = captures();
    const auto measured = halvik::calc_distances(kGroup);
    const auto start = misplaced();
    for (auto _ : state) {
        // The start is const and reused, so an iteration repeats the same work instead of
        // continuing from an already fitted result.
        auto fitted = halvik::calibrate(raw, start, kF, 0.05, measured, halvik::kLooseSweep,
                                        halvik::FitMode::ALL);
        benchmark::DoNotOptimize(fitted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_calibrate_distances)->Unit(benchmark::kMillisecond);

void BM_min_self_dev(benchmark::State& state) {
    QuietConsole quiet;
    const auto raw = captures();
    const auto start = misplaced();
    for (auto _ : state) {
        // No measured distances go in here; the fit has only the captures to work from.
        auto fitted = halvik::min_self_dev(raw, start, kF, 0.05, halvik::kLooseSweep);
        benchmark::DoNotOptimize(fitted);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_min_self_dev)->Unit(benchmark::kMillisecond);

}  // namespace
