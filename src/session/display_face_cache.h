#pragma once
// The face as the shooting window shows it, kept between updates. A shot changes the working
// raster in a few small places (the new mark and the one it recolours), so only the part of
// the display those places fall in is scaled again; a new square (zoom), window size or
// raster, or a change over much of the face, scales the whole face as display_square does.

#include <opencv2/core.hpp>
#include <vector>

namespace halvik {

class DisplayFaceCache {
  public:
    // What display_square(picture, wanted, side) shows. A part scaled again may differ from a
    // whole scaling by one level of a colour channel (rounding), never more.
    const cv::Mat& show(const cv::Mat& picture, const cv::Rect& wanted, int side);
    // How often show() scaled the whole face (an enlargement every time).
    int whole_scalings() const { return whole_scalings_; }

    // One input pixel's share in an output pixel of an area-averaging scale.
    struct Tap {
        int index;
        double weight;
    };

  private:
    struct Geometry {
        cv::Size raster;
        int type = -1;
        int side = 0;
        cv::Rect inside;  // the part of the raster shown
        cv::Rect target;  // where it lands in the display
        bool operator==(const Geometry&) const = default;
    };
    void scale_whole(const cv::Mat& picture, const cv::Rect& wanted, int side);
    // Output columns [x0, x1) and rows [y0, y1) of the target, from source_.
    void scale_part(int x0, int x1, int y0, int y1);

    Geometry geometry_;
    cv::Mat source_;  // a copy of the raster the display was made from
    cv::Mat shown_;
    std::vector<std::vector<Tap>> columns_, rows_;  // per output column and row of the target
    int whole_scalings_ = 0;
};

// The raster's rows and columns that differ between two pictures of one size and type, as one
// rectangle (empty when they are equal).
cv::Rect changed_area(const cv::Mat& a, const cv::Mat& b);

}  // namespace halvik
