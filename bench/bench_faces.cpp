// Face construction (the one full drawing a face does) and the per-shot redraw of the marks.

#include <benchmark/benchmark.h>

#include <cmath>

#include "faces/draw_functions.h"
#include "faces/target_face.h"

namespace halvik {
namespace {

void BM_build_face(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        auto face = make_face(name);
        benchmark::DoNotOptimize(face->target.data);
    }
}

// The session redraws every visible shot after each new one, on its working raster in place.
void BM_draw_shots_60(benchmark::State& state) {
    const auto face = make_face("air_rifle_target");
    cv::Mat raster = face->target.clone();
    ShotList shots;
    std::vector<int> numbers;
    for (int i = 0; i < 60; ++i) {
        const double angle = i * 0.7;
        const double r = 0.2 * i;
        shots = add_shot(shots, {r * std::cos(angle), r * std::sin(angle)});
        numbers.push_back(1 + i % 5);
    }
    for (auto _ : state) {
        draw_shots(shots, raster, face->scale, 4.5, numbers, state.range(0) != 0);
        benchmark::DoNotOptimize(raster.data);
    }
}

void BM_return_score(benchmark::State& state) {
    const auto face = make_face("smallbore_rifle_target");
    double x = 0.0;
    for (auto _ : state) {
        x = x > 80 ? 0.0 : x + 0.37;
        benchmark::DoNotOptimize(face->return_score(x, 1.0));
    }
}

const bool registered = [] {
    for (const std::string& name : face_class_names()) {
        benchmark::RegisterBenchmark(("BM_build_face/" + name).c_str(), BM_build_face, name)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_draw_shots_60)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_return_score);

}  // namespace halvik
