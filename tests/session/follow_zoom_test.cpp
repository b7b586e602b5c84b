// The follow zoom: the face shows every counted shot of the current string with a margin,
// around the group's centre; a shot outside widens the square, a new string starts it again,
// replay follows the string of the replayed shot, and the manual zoom ends it.

#include "session/follow_zoom.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "session/general_match_fakes.h"

namespace halvik::testing {
namespace {

// Every mark keeps at least its radius and one calibre inside the square.
void expect_in_view(const FaceSquare& square, const ShotList& shots, double calibre) {
    const double room = square.half_side - calibre / 2 - calibre;
    for (const auto& shot : shots) {
        EXPECT_LE(std::fabs(shot[0] - square.centre[0]), room) << shot[0] << ", " << shot[1];
        EXPECT_LE(std::fabs(shot[1] - square.centre[1]), room) << shot[0] << ", " << shot[1];
    }
}

// The pixels of the shown face that belong to a shot mark (pure red or green).
cv::Mat mark_pixels(const cv::Mat& rgb) {
    cv::Mat red, green;
    cv::inRange(rgb, cv::Scalar(200, 0, 0), cv::Scalar(255, 60, 60), red);
    cv::inRange(rgb, cv::Scalar(0, 200, 0), cv::Scalar(60, 255, 60), green);
    return red | green;
}

// The marks on the shown face: their centres and widths in pixels.
struct Marks {
    std::vector<cv::Point2d> centres;
    std::vector<int> widths;
};
Marks marks_shown(const cv::Mat& rgb) {
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mark_pixels(rgb), labels, stats, centroids);
    Marks marks;
    for (int i = 1; i < n; ++i) {
        marks.centres.emplace_back(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
        marks.widths.push_back(stats.at<int>(i, cv::CC_STAT_WIDTH));
    }
    return marks;
}

// The marks are drawn the calibre wide at this many pixels a millimetre, and their mean lies
// in the middle of the shown face.
void expect_zoomed_on_the_group(const cv::Mat& rgb, std::size_t shots, double pixels_per_mm,
                                double calibre) {
    const Marks marks = marks_shown(rgb);
    ASSERT_EQ(marks.centres.size(), shots);
    cv::Point2d mean(0, 0);
    for (std::size_t i = 0; i < shots; ++i) {
        EXPECT_NEAR(marks.widths[i], calibre * pixels_per_mm, 0.1 * calibre * pixels_per_mm);
        mean += marks.centres[i] / static_cast<double>(shots);
    }
    EXPECT_NEAR(mean.x, rgb.cols / 2.0, 2);
    EXPECT_NEAR(mean.y, rgb.rows / 2.0, 2);
}

bool edge_band_free(const cv::Mat& rgb, int band) {
    const cv::Mat marks = mark_pixels(rgb);
    const cv::Rect inner(band, band, marks.cols - 2 * band, marks.rows - 2 * band);
    return cv::countNonZero(marks) == cv::countNonZero(marks(inner));
}

TEST(FollowSquare, centres_on_the_group_and_keeps_every_mark_in_view) {
    const double calibre = 4.5;
    EXPECT_FALSE(follow_square({}, calibre));
    const struct {
        ShotList shots;
        std::array<double, 2> centre;
    } cases[] = {
        {{{7, -3}}, {7, -3}},                     // one shot: the smallest square around it
        {{{0, 0}, {6, -2}, {-3, 5}}, {1, 1}},     // a tight group
        {{{-40, 0}, {40, 0}, {0, 30}}, {0, 10}},  // a wide one
        {{{100, 100}, {102, 100}}, {101, 100}},   // off the face
    };
    for (const auto& c : cases) {
        const auto square = follow_square(c.shots, calibre);
        ASSERT_TRUE(square);
        EXPECT_NEAR(square->centre[0], c.centre[0], 1e-12);
        EXPECT_NEAR(square->centre[1], c.centre[1], 1e-12);
        EXPECT_GE(square->half_side, 3 * calibre);
        expect_in_view(*square, c.shots, calibre);
    }
    // The wide group: 40 mm reach, half a calibre, one calibre and a quarter of the reach.
    EXPECT_NEAR(follow_square(cases[2].shots, calibre)->half_side, 40 + 2.25 + 4.5 + 10, 1e-12);
}

TEST(FollowZoom, the_face_follows_the_current_string) {
    ShootingStation station;
    general_match& window = station.open();
    const double calibre = station.session().caliber;
    const double scale = station.session().scale;
    window.on_key("Z");
    EXPECT_TRUE(window.follow_zoom());
    EXPECT_EQ(station.view().status_text, "Follow zoom on");
    EXPECT_FALSE(window.followed_square());  // no shot yet: the manual zoom

    ShotList string = {{0, 0}, {6, -2}, {-3, 5}};
    for (const auto& shot : string) station.shoot(shot[0], shot[1]);
    auto square = window.followed_square();
    ASSERT_TRUE(square);
    expect_in_view(*square, string, calibre);
    // On the screen: three marks, none within one calibre of the edge.
    const cv::Mat& face = station.view().face;
    const double pixels_per_mm = face.cols / (2 * square->half_side);
    expect_zoomed_on_the_group(face, 3, pixels_per_mm, calibre);
    EXPECT_TRUE(edge_band_free(face, static_cast<int>(calibre * pixels_per_mm * 0.9)));
    EXPECT_GT(pixels_per_mm, scale * face.cols / 1700.0 * 1.5);  // zoomed in well past the face

    // A shot outside the square widens it.
    const std::array<double, 2> outside{25, 20};
    EXPECT_GT(outside[0] - square->centre[0], square->half_side);
    station.shoot(outside[0], outside[1]);
    string.push_back(outside);
    const auto wider = window.followed_square();
    ASSERT_TRUE(wider);
    EXPECT_GT(wider->half_side, square->half_side);
    expect_in_view(*wider, string, calibre);
    expect_zoomed_on_the_group(station.view().face, 4, face.cols / (2 * wider->half_side), calibre);
    EXPECT_TRUE(edge_band_free(
        station.view().face, static_cast<int>(calibre * face.cols / (2 * wider->half_side) * 0.9)));

    // Shot 11 starts a new string: the square is around it alone.
    for (int i = 5; i <= 10; ++i) station.shoot(1, 1);
    station.shoot(-10, -10);
    const auto fresh = window.followed_square();
    ASSERT_TRUE(fresh);
    EXPECT_NEAR(fresh->centre[0], -10, 1e-9);
    EXPECT_NEAR(fresh->centre[1], -10, 1e-9);
    EXPECT_DOUBLE_EQ(fresh->half_side, 3 * calibre);

    // Replay follows the string of the replayed shot; live again, the current one.
    window.on_key("Home");
    ASSERT_TRUE(window.followed_square());
    EXPECT_NEAR(window.followed_square()->centre[0], 0, 1e-9);
    window.on_key("End");
    EXPECT_NEAR(window.followed_square()->centre[0], -10, 1e-9);

    // The manual zoom takes over from the keys and the buttons alike.
    for (const bool by_button : {false, true}) {
        if (!window.follow_zoom()) window.on_key("Z");
        const double zoom = window.zoom;
        if (by_button) {
            window.on_button(Button::ZoomIn);
        } else {
            window.on_key("+");
        }
        EXPECT_FALSE(window.follow_zoom());
        EXPECT_FALSE(window.followed_square());
        EXPECT_EQ(station.view().status_text, "Follow zoom off");
        EXPECT_DOUBLE_EQ(window.zoom, zoom + general_match::kZoomStep);
    }
}

}  // namespace
}  // namespace halvik::testing
