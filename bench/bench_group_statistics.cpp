// The statistics panel's update after a shot: the group figures and the panel text of a
// 120-shot match (the longest), with its sighters. It runs on every shot, so it must stay far
// below the time between two shots; the target is under 1 ms.

#include <benchmark/benchmark.h>

#include <cmath>

#include "session/statistics_text.h"

namespace {

std::vector<halvik::ShotSnapshotEntry> match_of(int shots) {
    std::vector<halvik::ShotSnapshotEntry> entries;
    for (int i = 0; i < shots; ++i) {
        // A spread group: a spiral of shots around a point off the centre.
        const double r = 0.1 * (i % 37);
        entries.push_back({10.0, std::array{1.5 + r * std::cos(i), -0.7 + r * std::sin(i)}});
    }
    return entries;
}

void BM_panel_update_120_shots(benchmark::State& state) {
    const auto entries = match_of(static_cast<int>(state.range(0)));
    const halvik::ShotList sighters = {{3, 1}, {2, -1}, {0.5, 0.2}, {-1, 1}, {1, 1}};
    for (auto _ : state) {
        std::string text = halvik::statistics_panel_text(entries, entries.size(), sighters, 4.5);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_panel_update_120_shots)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
