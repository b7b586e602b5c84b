// Every registered face: the factory makes it by name, its raster is a fresh drawing each time,
// and drawing never touches the face's own raster.

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/core.hpp>

#include "faces/target_face.h"

namespace halvik {
namespace {

// Runs the face registry through face_class_names and make_face, so a newly registered name comes
// under the raster checks without an edit here. same_pixels tests size and type first because
// cv::norm raises an error on mismatched matrices; a largest difference of zero then means equal
// pixels in every channel. Equal pixels cannot show whether two rasters share memory, so the tests
// compare data pointers as well.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size == b.size && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

TEST(FaceRegistry, knows_the_precision_faces_and_nothing_unknown) {
    const auto names = face_class_names();
    for (const char* name :
         {"air_rifle_target", "air_pistol_target", "moving_target_10m", "ilmaluodikko_target",
          "slovak_junior", "smallbore_rifle_target", "biathlon_target", "bench_rest_50m"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // adjacent_find sees only neighbours, so equal names must first be sorted next to each other.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a name twice";
    EXPECT_EQ(make_face("no_such_face"), nullptr);
    EXPECT_EQ(make_face(""), nullptr);
}

TEST(FaceRegistry, every_face_draws_the_same_raster_each_time_and_keeps_its_own) {
    for (const std::string& name : face_class_names()) {
        const auto face = make_face(name);
        ASSERT_NE(face, nullptr) << name;
        ASSERT_EQ(face->target.rows, 1700) << name;
        ASSERT_EQ(face->target.cols, 1700) << name;
        ASSERT_EQ(face->target.type(), CV_8UC3) << name;
        EXPECT_GT(face->scale, 0.0) << name;

        // Needs clone: copying a cv::Mat shares its pixels, and a shared copy would change along
        // with the face and hide the damage.
        const cv::Mat before = face->target.clone();
        cv::Mat first = face->draw_target();
        const cv::Mat second = face->draw_target();
        EXPECT_TRUE(same_pixels(first, second)) << name;
        EXPECT_TRUE(same_pixels(first, before)) << name << ": constructor drew something else";
        EXPECT_NE(first.data, face->target.data) << name << ": draw_target shares the face";
        first.setTo(cv::Scalar(1, 2, 3));  // scribbling on a drawing leaves the face alone
        EXPECT_TRUE(same_pixels(face->target, before)) << name;
    }
}

TEST(FaceRegistry, two_faces_of_one_class_are_independent) {
    const auto a = make_face("air_rifle_target");
    const auto b = make_face("air_rifle_target");
    EXPECT_NE(a->target.data, b->target.data);
    EXPECT_TRUE(same_pixels(a->target, b->target));
}

}  // namespace
}  // namespace halvik
