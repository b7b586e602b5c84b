// Writing a face with its shots as a PNG (halvik-tool face): the encoder the tool uses, and
// beside it Qt's PNG writer at its default settings, which the tool used before, on the same
// raster. The counter gives the file size.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <cmath>

#include "face_png.h"
#include "faces/draw_functions.h"
#include "faces/target_face.h"

namespace halvik {
namespace {

cv::Mat face_with_shots(const std::string& name) {
    const auto face = make_face(name);
    cv::Mat raster = face->target.clone();
    ShotList shots;
    std::vector<int> numbers;
    for (int i = 0; i < 10; ++i) {
        shots = add_shot(shots, {2.0 * std::cos(i * 0.7), 2.0 * std::sin(i * 0.7)});
        numbers.push_back(1 + i);
    }
    draw_shots(shots, raster, face->scale, 4.5, numbers, true);
    return raster;
}

void BM_face_png(benchmark::State& state, const std::string& name) {
    const cv::Mat raster = face_with_shots(name);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png = tool::encode_rgb_png(raster);
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_face_png_qt_default(benchmark::State& state, const std::string& name) {
    const cv::Mat raster = face_with_shots(name);
    const QImage image(raster.data, raster.cols, raster.rows, static_cast<qsizetype>(raster.step),
                       QImage::Format_RGB888);
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

const bool registered = [] {
    for (const std::string name : {"air_rifle_target", "smallbore_rifle_target", "NRA_A_23"}) {
        benchmark::RegisterBenchmark(("BM_face_png/" + name).c_str(), BM_face_png, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_face_png_qt_default/" + name).c_str(),
                                     BM_face_png_qt_default, name)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace halvik
