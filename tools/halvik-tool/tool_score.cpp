// halvik-tool score CLASS X Y: the score of one position (mm from the centre, y up) on a face,
// printed with one decimal and "inner" for an inner ten.

#include <cstdio>
#include <string>
#include <vector>

#include "faces/target_face.h"
#include "tool_args.h"

namespace halvik::tool {

int score(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: halvik-tool score CLASS X Y\n");
        return 2;
    }
    const auto face = make_face(args[0]);
    if (!face) {
        std::fprintf(stderr, "halvik-tool score: unknown face \"%s\" (known: %s)\n",
                     args[0].c_str(), known_faces().c_str());
        return 2;
    }
    const auto x = parse_number(args[1]);
    const auto y = parse_number(args[2]);
    if (!x || !y) {
        std::fprintf(stderr, "halvik-tool score: X and Y must be numbers in mm\n");
        return 2;
    }
    const FaceScore s = face->return_score(*x, *y);
    std::printf("%.1f%s\n", s.score, s.inner ? " inner" : "");
    return 0;
}

}  // namespace halvik::tool
