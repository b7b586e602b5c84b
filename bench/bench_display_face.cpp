// The shooting window's per-shot display update: a new mark drawn on the working raster (the
// last ten shots visible) and the face scaled to the window (880 px, an 1800 x 900 window),
// once scaling the whole face every time and once through the cache that scales only what the
// marks changed.

#include <benchmark/benchmark.h>

#include <cmath>

#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "session/display_face_cache.h"
#include "session/general_match.h"

namespace halvik {
namespace {

constexpr int kSide = 880;

template <class Show>
void per_shot(benchmark::State& state, const char* name, Show&& show) {
    const auto face = make_face(name);
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    cv::Mat raster = face->target.clone();
    ShotList shots;
    int i = 0;
    for (auto _ : state) {
        // A new shot near the centre; after ten the face is cleared, as a new series does.
        if (shots.size() == 10) {
            state.PauseTiming();
            shots.clear();
            raster = face->target.clone();
            show(raster, zoom);
            state.ResumeTiming();
        }
        const double angle = i * 2.4;
        const double r = 0.6 * (i % 13);
        ++i;
        shots = add_shot(shots, {r * std::cos(angle), r * std::sin(angle)});
        draw_shots(shots, raster, face->scale, 4.5, {}, false);
        benchmark::DoNotOptimize(show(raster, zoom).data);
    }
}

void BM_shot_whole_scaling(benchmark::State& state, const char* name) {
    cv::Mat shown;
    per_shot(state, name, [&](const cv::Mat& raster, double zoom) -> const cv::Mat& {
        shown = display_face(raster, zoom, kSide);
        return shown;
    });
}

void BM_shot_cached_display(benchmark::State& state, const char* name) {
    DisplayFaceCache cache;
    per_shot(state, name, [&](const cv::Mat& raster, double zoom) -> const cv::Mat& {
        return cache.show(raster, zoom_square(raster, zoom), kSide);
    });
}

// Zoom in tenths: 1.0 shows the whole face, 1.5 a closer look.
BENCHMARK_CAPTURE(BM_shot_whole_scaling, air_pistol, "air_pistol_target")
    ->Arg(10)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shot_cached_display, air_pistol, "air_pistol_target")
    ->Arg(10)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shot_whole_scaling, air_rifle, "air_rifle_target")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_shot_cached_display, air_rifle, "air_rifle_target")
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvik
