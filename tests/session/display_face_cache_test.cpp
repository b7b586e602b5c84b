// The shooting window's face as shown, kept between shots: a shot's marks are scaled again only
// where they changed the raster, and the display stays what a whole scaling shows (at most one
// level of a colour channel apart, and only where a part was scaled again).

#include "session/display_face_cache.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "session/general_match.h"

namespace halvik::testing {
namespace {

// Largest difference of any channel of any pixel, and how many pixels differ at all.
std::pair<double, int> difference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double largest = 0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
    cv::Mat gray;
    cv::transform(diff, gray, cv::Matx13f(1, 1, 1));
    return {largest, cv::countNonZero(gray)};
}

TEST(DisplayFaceCache, a_series_of_shots_looks_as_a_whole_scaling_shows_it) {
    for (const char* name : {"air_pistol_target", "air_rifle_target"}) {
        SCOPED_TRACE(name);
        const auto face = make_face(name);
        cv::Mat raster = face->target.clone();
        const cv::Mat blank = raster.clone();
        DisplayFaceCache cache;
        // The window's reduction at the two zooms a shooter uses most, and a window size whose
        // scale shares no grid with the raster's.
        for (const auto& [zoom, side] : {std::pair{1.0, 880}, {1.5, 880}, {1.0, 613}}) {
            SCOPED_TRACE(zoom);
            raster = blank.clone();
            EXPECT_EQ(difference(cache.show(raster, zoom_square(raster, zoom), side),
                                 display_face(raster, zoom, side)),
                      (std::pair<double, int>{0, 0}));
            const int whole = cache.whole_scalings();
            ShotList shots;
            // A group, as a series is shot: each shot changes its own mark and recolours the
            // one before.
            const double spots[][2] = {{0, 0},   {3.1, -2.2}, {-7.5, 4.4}, {12, 12}, {1, 1},
                                       {-9, -3}, {0.4, 0.3},  {5.5, -9.9}, {-1, 2},  {9, -8}};
            for (const auto& spot : spots) {
                shots = add_shot(shots, {spot[0], spot[1]});
                draw_shots(shots, raster, face->scale, 4.5, {}, false);
                const cv::Mat& shown = cache.show(raster, zoom_square(raster, zoom), side);
                const auto [largest, pixels] = difference(shown, display_face(raster, zoom, side));
                EXPECT_LE(largest, 1) << "after the shot at " << spot[0] << ", " << spot[1];
                EXPECT_LT(pixels, shown.total() / 100);
            }
            EXPECT_EQ(cache.whole_scalings(), whole) << "a shot scaled the whole face";
            // The face cleared for a new series: the marks are gone from the display.
            raster = blank.clone();
            EXPECT_LE(difference(cache.show(raster, zoom_square(raster, zoom), side),
                                 display_face(raster, zoom, side))
                          .first,
                      1);
        }
    }
}

TEST(DisplayFaceCache, a_new_zoom_size_or_enlargement_is_a_whole_scaling) {
    const auto face = make_face("air_rifle_target");
    cv::Mat raster = face->target.clone();
    DisplayFaceCache cache;
    cache.show(raster, zoom_square(raster, 1.0), 880);
    draw_shots({{2, 2}}, raster, face->scale, 4.5, {}, false);
    for (const auto& [zoom, side] : {std::pair{1.5, 880}, {1.5, 700}, {3.0, 700}, {0.5, 700}}) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(difference(cache.show(raster, zoom_square(raster, zoom), side),
                             display_face(raster, zoom, side)),
                  (std::pair<double, int>{0, 0}));
    }
    // A change over more than a quarter of the display: one whole scaling, exact.
    cache.show(raster, zoom_square(raster, 1.0), 880);
    const int whole = cache.whole_scalings();
    draw_shots({{24, -24}, {-24, 24}}, raster, face->scale, 4.5, {}, false);
    EXPECT_EQ(difference(cache.show(raster, zoom_square(raster, 1.0), 880),
                         display_face(raster, 1.0, 880)),
              (std::pair<double, int>{0, 0}));
    EXPECT_EQ(cache.whole_scalings(), whole + 1);
    // An enlargement follows every change exactly.
    draw_shots({{-3, 1}, {2, 2}}, raster, face->scale, 4.5, {}, false);
    EXPECT_EQ(difference(cache.show(raster, zoom_square(raster, 3.0), 700),
                         display_face(raster, 3.0, 700)),
              (std::pair<double, int>{0, 0}));
}

TEST(DisplayFaceCache, changed_area_bounds_every_changed_pixel) {
    const cv::Mat a(40, 50, CV_8UC3, cv::Scalar::all(7));
    const struct {
        std::vector<cv::Point> changed;
        cv::Rect expected;
    } cases[] = {
        {{}, {}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{49, 39}}, {49, 39, 1, 1}},
        {{{3, 30}, {40, 2}}, {3, 2, 38, 29}},
    };
    for (const auto& c : cases) {
        cv::Mat b = a.clone();
        // Only the last channel changes: the byte scan must map it to its pixel.
        for (const auto& p : c.changed) b.at<cv::Vec3b>(p)[2] = 9;
        EXPECT_EQ(changed_area(a, b), c.expected);
    }
}

}  // namespace
}  // namespace halvik::testing
