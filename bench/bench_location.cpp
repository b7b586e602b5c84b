// Speed of the locator: one main crossing, and the full five-crossing locate of a live shot,
// plain and with precise location.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/console.h"
#include "core/models.h"
#include "location/five_crossings.h"
#include "location/search.h"

namespace {

using halvik::CalibrationRecord;
using halvik::PathDifferences;
using halvik::Point;

double dist(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Exact path differences of random shots within +-80 mm at the default calibration.
std::vector<PathDifferences> random_shots(size_t count) {
    const CalibrationRecord c;
    const Point m[4] = {{c.M1x, c.M1y}, {c.M2x, c.M2y}, {c.M3x, c.M3y}, {c.M4x, c.M4y}};
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-80, 80);
    std::vector<PathDifferences> shots;
    for (size_t i = 0; i < count; ++i) {
        const Point p{coord(rng), coord(rng)};
        auto s = [&](int a, int b) { return dist(p, m[a]) - dist(p, m[b]); };
        shots.push_back({s(0, 1), s(0, 2), s(0, 3), s(1, 2), s(1, 3), s(2, 3)});
    }
    return shots;
}

// The console is silenced: a widening line now and then would measure the terminal.
struct QuietConsole {
    QuietConsole() {
        previous = halvik::console::set_sink([](const std::string&) {});
    }
    ~QuietConsole() { halvik::console::set_sink(std::move(previous)); }
    halvik::console::Sink previous;
};

void BM_cross_point_main(benchmark::State& state) {
    QuietConsole quiet;
    const CalibrationRecord c;
    const auto shots = random_shots(1024);
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = shots[i++ % shots.size()];
        auto p = halvik::cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y,
                                     s.S24, 0.05);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_cross_point_main);

void BM_locate_five(benchmark::State& state) {
    QuietConsole quiet;
    const CalibrationRecord c;
    const auto shots = random_shots(1024);
    size_t i = 0;
    for (auto _ : state) {
        // Family 0: 0.05 mm for the main crossing, four times that for the side crossings.
        auto found = halvik::five_crossings(c, shots[i++ % shots.size()], 0.05, 0.2);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_locate_five)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with precise location: the main crossing refined by Newton from the search's point.
// It should cost at most a tenth more than BM_locate_five.
void BM_locate_precise(benchmark::State& state) {
    QuietConsole quiet;
    const CalibrationRecord c;
    const auto shots = random_shots(1024);
    size_t i = 0;
    for (auto _ : state) {
        auto found = halvik::five_crossings(c, shots[i++ % shots.size()], 0.05, 0.2, true);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_locate_precise)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
