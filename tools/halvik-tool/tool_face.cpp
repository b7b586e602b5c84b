// halvik-tool face CLASS [--shot X,Y[,N]]... [--calibre MM] [--numbers] -o FILE.png
// Writes the face with its shots as an RGB PNG of 1700 x 1700 pixels. Shots are in mm from the
// centre, y up, oldest first on the command line (the last one is the newest, drawn red); N is
// the shot's target number (default 1), drawn beside the mark with --numbers. The calibre sizes
// the marks (default 4.5 mm).

#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "face_png.h"
#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "tool_args.h"

namespace halvik::tool {
namespace {

struct FaceArgs {
    std::string face;
    ShotList shots;            // newest first
    std::vector<int> numbers;  // oldest first
    double calibre = 4.5;
    bool numbers_flag = false;
    std::string output;
};

// "X,Y" or "X,Y,N" added to out; false when the text is neither.
bool parse_shot(const std::string& text, FaceArgs* out) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos;) {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    if (parts.size() < 2 || parts.size() > 3) return false;
    const auto x = parse_number(parts[0]);
    const auto y = parse_number(parts[1]);
    if (!x || !y) return false;
    int number = 1;
    if (parts.size() == 3) {
        const auto n = parse_number(parts[2]);
        if (!n || *n != static_cast<int>(*n) || *n < 0 || *n > 99) return false;
        number = static_cast<int>(*n);
    }
    if (out != nullptr) {
        out->shots = add_shot(out->shots, {*x, *y});
        out->numbers.push_back(number);
    }
    return true;
}

}  // namespace

int face(const Args& args) {
    FaceArgs a;
    std::vector<std::string> shots, classes;
    CommandLine line("face",
                     "face CLASS [--shot X,Y[,N]]... [--calibre MM] [--numbers] -o FILE.png",
                     "Writes the face with its shots as a PNG of 1700 x 1700 pixels.");
    CLI::App& app = line.app();
    app.add_option("CLASS", classes, "the face class, e.g. air_rifle_target");
    app.add_option("--shot", shots, "a shot in mm from the centre, y up, and its number N")
        ->check(CLI::Validator(
            [](std::string& text) {
                return parse_shot(text, nullptr) ? std::string() : "takes X,Y or X,Y,N";
            },
            "X,Y[,N]"))
        ->allow_extra_args(false);
    app.add_option("--calibre", a.calibre, "the size of the marks in mm (default 4.5)")
        ->check(positive_number_up_to(100));
    app.add_flag("--numbers", a.numbers_flag, "draw each shot's number beside its mark");
    app.add_option("-o", a.output, "the PNG file to write");
    if (const auto done = line.parse(args)) return *done;
    if (classes.empty()) return line.usage_error("no face class");
    if (classes.size() > 1) return line.usage_error("more than one face class");
    a.face = classes[0];
    if (a.output.empty()) return line.usage_error("no output file (-o FILE.png)");
    for (const std::string& shot : shots) parse_shot(shot, &a);  // oldest first

    const auto target = make_face(a.face);
    if (!target) {
        std::fprintf(stderr, "halvik-tool face: unknown face \"%s\" (known: %s)\n", a.face.c_str(),
                     known_faces().c_str());
        return 2;
    }
    cv::Mat raster = target->target.clone();
    draw_shots(a.shots, raster, target->scale, a.calibre, a.numbers, a.numbers_flag);

    // The raster is red-green-blue already.
    const QByteArray png = encode_rgb_png(raster);
    QFile file(QString::fromStdString(a.output));
    const bool opened = file.open(QIODevice::WriteOnly);
    if (!opened || file.write(png) != png.size() || !file.flush()) {
        if (opened) file.remove();  // no half-written picture left behind
        std::fprintf(stderr, "halvik-tool face: cannot write \"%s\"\n", a.output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace halvik::tool
