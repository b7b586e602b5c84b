// Speed of putting a located group in the order of the measured one, which the self-calibration
// does twice, and the check that for groups of 9 and 10 shots (too slow for the unit tests) the
// fast search still picks the exhaustive search's ordering.

#include <benchmark/benchmark.h>

#include <bit>
#include <random>
#include <vector>

#include "calibration/distance_match.h"
#include "calibration/exhaustive_match.h"  // from tests/

namespace halvik {
namespace {

bool same_bits(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i].x) != std::bit_cast<std::uint64_t>(b[i].x) ||
            std::bit_cast<std::uint64_t>(a[i].y) != std::bit_cast<std::uint64_t>(b[i].y)) {
            return false;
        }
    }
    return true;
}

// range(0) shots, range(1) the kind of group (see random_match_group): 0 the same holes moved
// and a little off, as a calibration sees them; 1 grid holes with exact ties; 2 unrelated.
void BM_match_shots(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto kind = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::vector<reference::MatchGroup> groups;
    for (int i = 0; i < 16; ++i) groups.push_back(reference::random_match_group(rng, n, kind));
    size_t i = 0;
    for (auto _ : state) {
        const auto& g = groups[i++ % groups.size()];
        auto matched = match_shots(g.reference, g.positions);
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_match_shots)
    ->ArgNames({"shots", "kind"})
    ->ArgsProduct({{5, 8, 10}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// Each iteration checks one random group against the exhaustive search; a disagreement fails
// the benchmark.
void BM_agrees_with_exhaustive(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::mt19937 rng(static_cast<unsigned>(1000 + n));
    int checked = 0, ties = 0, kind = 0;
    for (auto _ : state) {
        const auto g = reference::random_match_group(rng, n, kind++);
        const auto want = reference::exhaustive_match(g.reference, g.positions);
        if (!same_bits(match_shots(g.reference, g.positions),
                       reference::in_order(g.positions, want.order))) {
            state.SkipWithError("the fast search picked another ordering");
            break;
        }
        ++checked;
        ties += want.ties > 1;
    }
    state.counters["groups"] = checked;
    state.counters["tied_groups"] = ties;
}
BENCHMARK(BM_agrees_with_exhaustive)
    ->Arg(9)
    ->Arg(10)
    ->Iterations(24)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvik
