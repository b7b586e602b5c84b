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

int bad(const char* what) {
    std::fprintf(stderr, "halvik-tool face: %s\n", what);
    std::fprintf(stderr,
                 "usage: halvik-tool face CLASS [--shot X,Y[,N]]... [--calibre MM] [--numbers] "
                 "-o FILE.png\n");
    return 2;
}

// "X,Y" or "X,Y,N".
bool parse_shot(const std::string& text, FaceArgs& out) {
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
    out.shots = add_shot(out.shots, {*x, *y});
    out.numbers.push_back(number);
    return true;
}

}  // namespace

int face(const std::vector<std::string>& args) {
    FaceArgs a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--shot") {
            if (!has_value || !parse_shot(args[++i], a)) return bad("--shot takes X,Y or X,Y,N");
        } else if (arg == "--calibre") {
            const auto c = has_value ? parse_number(args[++i]) : std::nullopt;
            if (!c || *c <= 0 || *c > 100) return bad("--calibre takes a size in mm");
            a.calibre = *c;
        } else if (arg == "--numbers") {
            a.numbers_flag = true;
        } else if (arg == "-o") {
            if (!has_value) return bad("-o takes a file name");
            a.output = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return bad(("unknown option " + arg).c_str());
        } else if (a.face.empty()) {
            a.face = arg;
        } else {
            return bad("more than one face class");
        }
    }
    if (a.face.empty()) return bad("no face class");
    if (a.output.empty()) return bad("no output file (-o FILE.png)");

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
