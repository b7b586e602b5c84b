#pragma once
// A target face: the blank face raster (1700 x 1700, RGB, centre at column 850, row 850) and the
// rule that turns a position in mm into a score.

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace halvik {

struct FaceScore {
    double score = 0.0;  // one decimal, at most 10.9
    bool inner = false;  // an inner ten
};

class TargetFace {
  public:
    virtual ~TargetFace() = default;
    // A newly drawn raster; the face itself is not changed.
    virtual cv::Mat draw_target() const = 0;
    // A position with a non-finite coordinate scores 0.0 and is not an inner ten.
    virtual FaceScore return_score(double x, double y) const = 0;

    cv::Mat target;    // the blank face, drawn once by the constructor
    double scale = 0;  // pixels per millimetre
};

// The face class by its name ("air_rifle_target", ...); nullptr for an unknown name.
std::unique_ptr<TargetFace> make_face(std::string_view class_name);
// The names of all face classes.
std::vector<std::string> face_class_names();

}  // namespace halvik
