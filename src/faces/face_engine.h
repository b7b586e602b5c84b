#pragma once
// The drawing engine and the scoring engine over a FaceTable, and TableFace, the TargetFace that
// a face table becomes. A face class derives from TableFace and hands its table to it:
//
//     class air_rifle_target : public TableFace {
//     public:
//         air_rifle_target();   // : TableFace(the air rifle table)
//     };

#include <opencv2/core.hpp>

#include "faces/face_table.h"
#include "faces/target_face.h"

namespace halvik {

namespace face {

// A new 1700 x 1700 RGB raster: background, the elements in order, the numbers, the overlays.
cv::Mat draw_face(const FaceTable& table);

// The pixel positions (bottom-left corners) and colours of every number a rule places, in the
// order they are drawn.
std::vector<PlacedNumber> place_numbers(const NumberRule& rule);

// The raw score of the rule at distance r (mm) from the centre, before truncation.
double raw_score(const ScoreRule& rule, double r);

// The whole scoring pipeline for a position (x, y) in mm. A position with a non-finite
// coordinate scores 0.0 and is not an inner ten.
FaceScore score_position(const Scoring& scoring, double x, double y);

}  // namespace face

class TableFace : public TargetFace {
  public:
    // Sets `scale` from the table, then draws `target`.
    explicit TableFace(face::FaceTable table);

    cv::Mat draw_target() const override;
    FaceScore return_score(double x, double y) const override;

    const face::FaceTable& table() const { return table_; }

  private:
    face::FaceTable table_;
};

}  // namespace halvik
