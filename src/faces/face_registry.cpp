// The list of every face class, by its class name.
//
// To add a face class: include its header below and append one line to `registry` in the form
//     entry<class_name>("class_name"),
// Nothing else in this file needs to change. (A list rather than self-registering objects: the
// faces live in a static library, whose unreferenced object files the linker leaves out.)

#include <algorithm>
#include <functional>
#include <utility>

#include "faces/air_faces.h"
#include "faces/hunting_faces.h"
#include "faces/national_faces.h"
#include "faces/pistol_faces.h"
#include "faces/running_target_faces.h"
#include "faces/smallbore_faces.h"
#include "faces/target_face.h"

namespace halvik {
namespace {

using Maker = std::function<std::unique_ptr<TargetFace>()>;

template <class Face>
std::pair<std::string_view, Maker> entry(std::string_view name) {
    return {name, [] { return std::make_unique<Face>(); }};
}

const std::vector<std::pair<std::string_view, Maker>>& registry() {
    static const std::vector<std::pair<std::string_view, Maker>> faces = {
        entry<air_rifle_target>("air_rifle_target"),
        entry<air_pistol_target>("air_pistol_target"),
        entry<moving_target_10m>("moving_target_10m"),
        entry<ilmaluodikko_target>("ilmaluodikko_target"),
        entry<slovak_junior>("slovak_junior"),
        entry<smallbore_rifle_target>("smallbore_rifle_target"),
        entry<biathlon_target>("biathlon_target"),
        entry<bench_rest_50m>("bench_rest_50m"),
        // Faces of other files: append below this line.
        entry<smallbore_pistol_target_50m>("smallbore_pistol_target_50m"),
        entry<centerfire_pistol_target_25m>("centerfire_pistol_target_25m"),
        entry<rapid_fire_SP_target>("rapid_fire_SP_target"),
        entry<rapid_fire_CFP_target>("rapid_fire_CFP_target"),
        entry<large_test_target>("large_test_target"),
        entry<moving_target_50m>("moving_target_50m"),
        entry<moving_target_50m_moose>("moving_target_50m_moose"),
        entry<DAN_M96>("DAN_M96"),
        entry<DAN_M84>("DAN_M84"),
        entry<NSRA_25_yard>("NSRA_25_yard"),
        entry<NSRA_50_yard>("NSRA_50_yard"),
        entry<NRA_A_23>("NRA_A_23"),
        entry<NRA_A_17>("NRA_A_17"),
        entry<NRA_B_2>("NRA_B_2"),
        entry<hunting_rifle_50m>("hunting_rifle_50m"),
        entry<hunting_rifle_100m>("hunting_rifle_100m"),
    };
    return faces;
}

}  // namespace

std::unique_ptr<TargetFace> make_face(std::string_view class_name) {
    const auto& faces = registry();
    const auto it = std::find_if(faces.begin(), faces.end(),
                                 [&](const auto& e) { return e.first == class_name; });
    return it == faces.end() ? nullptr : it->second();
}

std::vector<std::string> face_class_names() {
    std::vector<std::string> names;
    for (const auto& e : registry()) names.emplace_back(e.first);
    return names;
}

}  // namespace halvik
