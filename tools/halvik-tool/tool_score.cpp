// halvik-tool score CLASS X Y: the score of one position (mm from the centre, y up) on a face,
// printed with one decimal and "inner" for an inner ten.

#include <cstdio>
#include <string>
#include <vector>

#include "faces/target_face.h"
#include "tool_args.h"

namespace halvik::tool {

int score(const Args& args) {
    std::vector<std::string> values;
    CommandLine line("score", "score CLASS X Y",
                     "Prints the score of one position (mm from the centre, y up) on a face.");
    line.app().add_option("CLASS X Y", values, "the face class and the position in mm");
    if (const auto done = line.parse(args)) return *done;
    if (values.size() != 3) return line.usage();
    const auto face = make_face(values[0]);
    if (!face) {
        std::fprintf(stderr, "halvik-tool score: unknown face \"%s\" (known: %s)\n",
                     values[0].c_str(), known_faces().c_str());
        return 2;
    }
    const auto x = parse_number(values[1]);
    const auto y = parse_number(values[2]);
    if (!x || !y) {
        std::fprintf(stderr, "halvik-tool score: X and Y must be numbers in mm\n");
        return 2;
    }
    const FaceScore s = face->return_score(*x, *y);
    std::printf("%.1f%s\n", s.score, s.inner ? " inner" : "");
    return 0;
}

}  // namespace halvik::tool
