// Which face and mark calibre a report draws: the session report marks every discipline but the
// four air ones at 5.6 mm whatever the catalogue says; the ammunition test report takes the
// catalogue's face and calibre outside its own list.

#include "reports/report_faces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halvik {
namespace {

struct FaceCase {
    const char* discipline;
    std::optional<ReportFace> face;
};

void expect_faces(std::optional<ReportFace> (*pick)(std::string_view),
                  std::initializer_list<FaceCase> cases) {
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.discipline);
        const auto got = pick(c.discipline);
        ASSERT_EQ(got.has_value(), c.face.has_value());
        if (!got) continue;
        EXPECT_EQ(got->face_class, c.face->face_class);
        EXPECT_EQ(got->mark_calibre, c.face->mark_calibre);
    }
}

TEST(ReportFaces, session_report_marks_air_disciplines_at_4_5_and_all_others_at_5_6) {
    expect_faces(session_report_face,
                 {
                     {"airrifle", ReportFace{"air_rifle_target", 4.5}},
                     {"airpistol", ReportFace{"air_pistol_target", 4.5}},
                     {"ilmaluodikko", ReportFace{"ilmaluodikko_target", 4.5}},
                     {"10m_moving", ReportFace{"moving_target_10m", 4.5}},
                     {"50m_3positions", ReportFace{"smallbore_rifle_target", 5.6}},
                     {"CFP", ReportFace{"centerfire_pistol_target_25m", 5.6}},
                     // Outside the report's list: the catalogue's face, still a 5.6 mm mark
                     // although the catalogue draws it at 4.5 mm.
                     {"slovak_junior", ReportFace{"slovak_junior", 5.6}},
                     {"darts", std::nullopt},
                 });
}

TEST(ReportFaces, ammunition_report_takes_the_catalogue_outside_its_own_five) {
    expect_faces(bullet_test_report_face,
                 {
                     {"airpistol", ReportFace{"air_pistol_target", 4.5}},
                     {"50m_rifle", ReportFace{"smallbore_rifle_target", 5.6}},
                     {"slovak_junior", ReportFace{"slovak_junior", 4.5}},
                     {"50m_pistol", ReportFace{"smallbore_pistol_target_50m", 5.6}},
                     {"darts", std::nullopt},
                 });
}

}  // namespace
}  // namespace halvik
