/*
 * Checks the discipline catalogue against tables of expected values, then the functions that open
 * a practice window. Catalogue tests look a row up by identifier or pass the identifier on, and
 * compare the face, calibre, threshold, list text, zoom, decimal mode and archive code that
 * result. Opening tests run an opener on a MainWindow whose settings live in a temporary
 * directory. A recording opener notes the window calls in order, and in most of these tests a fake
 * serial port notes what is sent to the target. Each opening case starts from fresh state, because
 * openers change the settings, status and discipline of the window they are given.
 */
#include "session/discipline_catalogue.h"

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "faces/target_face.h"
#include "session/practice_opening.h"
#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

// One expected catalogue row. An empty practice_entry marks a discipline without a text of its own
// in the practice lists, as for 50m_3positions.
struct RowCase {
    std::string identifier;
    std::string face_class;
    double caliber;
    ThresholdPolicy policy;
    std::string practice_entry;
};

class CatalogueRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(CatalogueRows, row_selects_face_calibre_threshold_and_list_entry) {
    const RowCase& c = GetParam();
    const DisciplineEntry* entry = find_discipline(c.identifier);
    // ASSERT ends this case on an unknown identifier, since the lines below dereference the entry.
    ASSERT_NE(entry, nullptr) << c.identifier;
    EXPECT_EQ(entry->face_class, c.face_class);
    EXPECT_DOUBLE_EQ(entry->caliber, c.caliber);
    EXPECT_EQ(entry->threshold, c.policy);
    EXPECT_EQ(entry->practice_entry, c.practice_entry);
    // The name must be one the face registry knows, or the session cannot open.
    EXPECT_NE(make_face(entry->face_class), nullptr) << entry->face_class;
}

// Identifier, face class and list text are separate names and may differ within a row. Two
// identifiers may share a face: 50m_rifle and 50m_3positions both use smallbore_rifle_target, so a
// face class does not lead back to one discipline.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueRows,
    ::testing::Values(
        RowCase{"airpistol", "air_pistol_target", 4.5, ThresholdPolicy::S, "AIRPISTOL"},
        RowCase{"airrifle", "air_rifle_target", 4.5, ThresholdPolicy::S, "AIRRIFLE"},
        RowCase{"ilmaluodikko", "ilmaluodikko_target", 4.5, ThresholdPolicy::S, "ILMALUODIKKO"},
        RowCase{"10m_moving", "moving_target_10m", 4.5, ThresholdPolicy::S,
                "ISSF 10m moving target"},
        RowCase{"slovak_junior", "slovak_junior", 4.5, ThresholdPolicy::S, "SSZ 8x5,5"},
        RowCase{"DAN-M96", "DAN_M96", 4.5, ThresholdPolicy::S, "Danish M-96"},
        RowCase{"debug", "large_test_target", 10, ThresholdPolicy::S, "debug"},
        RowCase{"DAN-M84", "DAN_M84", 5.6, ThresholdPolicy::F, "Danish M-84"},
        RowCase{"NSRA_25", "NSRA_25_yard", 5.6, ThresholdPolicy::F, "NSRA 25-yard rifle"},
        RowCase{"NSRA_50", "NSRA_50_yard", 5.6, ThresholdPolicy::F, "NSRA 50-yard rifle"},
        RowCase{"50m_rifle", "smallbore_rifle_target", 5.6, ThresholdPolicy::F, "50m RIFLE"},
        RowCase{"50m_3positions", "smallbore_rifle_target", 5.6, ThresholdPolicy::F, ""},
        RowCase{"NRA-A-23", "NRA_A_23", 5.6, ThresholdPolicy::F, "NRA-A-23"},
        RowCase{"NRA-B-2", "NRA_B_2", 5.6, ThresholdPolicy::F, "NRA-B-2"},
        RowCase{"NRA-A-17", "NRA_A_17", 5.6, ThresholdPolicy::F, "NRA-A-17"},
        RowCase{"50m_pistol", "smallbore_pistol_target_50m", 5.6, ThresholdPolicy::D,
                "25m precision target (SP)"},
        RowCase{"CFP", "centerfire_pistol_target_25m", 9.65, ThresholdPolicy::D,
                "25m precision target (CFP)"},
        RowCase{"rapid_SP", "rapid_fire_SP_target", 5.6, ThresholdPolicy::D,
                "25m rapid fire target (SP)"},
        RowCase{"rapid_CFP", "rapid_fire_CFP_target", 9.65, ThresholdPolicy::D,
                "25m rapid fire target (CFP)"},
        RowCase{"50m_moving", "moving_target_50m", 5.6, ThresholdPolicy::D,
                "50m running target (ISSF)"},
        RowCase{"moving_target_50m_moose", "moving_target_50m_moose", 5.6, ThresholdPolicy::D,
                "50m running target moose (SML)"},
        RowCase{"hunting_rifle_50m", "hunting_rifle_50m", 5.6, ThresholdPolicy::D,
                "50m hunting rifle (SML)"},
        RowCase{"hunting_rifle_100m", "hunting_rifle_100m", 8.0, ThresholdPolicy::D,
                "100m hunting rifle (SML)"},
        RowCase{"bench_rest_50m", "bench_rest_50m", 5.6, ThresholdPolicy::D, "50m benchrest rifle"},
        RowCase{"biathlon", "biathlon_target", 5.6, ThresholdPolicy::D, "Biathlon"}));

// The table above has 25 rows, so an entry added to the catalogue without a row there fails the
// count. The two lookups use a wrong case of existing identifiers, airrifle and NRA-A-23, and must
// find nothing.
TEST(Catalogue, holds_25_case_sensitive_identifiers) {
    EXPECT_EQ(discipline_catalogue().size(), 25u);
    EXPECT_EQ(find_discipline("AIRRIFLE"), nullptr);
    EXPECT_EQ(find_discipline("nra-a-23"), nullptr);
}

// An expected value of nullopt means that no threshold results, which differs from a threshold of
// 0. An empty console text means the output is not checked, not that nothing is printed.
struct ThresholdCase {
    std::string identifier;
    std::uint16_t fw_version;
    bool forced;
    std::optional<int> expected;
    std::string console;
};

class Thresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Thresholds, policy_and_firmware_pick_the_threshold) {
    const ThresholdCase& c = GetParam();
    TempDataDir dir;
    Settings_data settings(dir.data_dir());
    // The value 160 differs from the 170 and 190 expected elsewhere in the table, so a result of
    // 160 shows that the sensitivity setting was used.
    settings.sensitivity = 160;
    settings.use_same_treshold = c.forced;
    // The capture has to exist before detection_threshold runs, or the message printed during the
    // call would be missed.
    ConsoleCapture console;
    const DisciplineEntry* entry = find_discipline(c.identifier);
    EXPECT_EQ(detection_threshold(entry->threshold, settings, c.fw_version), c.expected)
        << c.identifier << " fw " << c.fw_version;
    if (!c.console.empty()) {
        EXPECT_TRUE(console.contains(c.console)) << c.console;
    }
}

// Policy F depends on the firmware: NRA-A-17 gives 190 at version 11 and 170 at 12, while
// 50m_rifle gives none at 1000 or 2500. Policy D gives 170 at both 1000 and 2500. The forced flag
// wins over the policy: 50m_rifle at 2500 changes from no threshold to 160, and CFP at 12 gives
// 160 instead of 170.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Thresholds,
    ::testing::Values(ThresholdCase{"50m_rifle", 1000, false, std::nullopt, ""},
                      ThresholdCase{"50m_rifle", 2500, false, std::nullopt, ""},
                      ThresholdCase{"CFP", 1000, false, 170, ""},
                      ThresholdCase{"CFP", 2500, false, 170, ""},
                      ThresholdCase{"airrifle", 1000, false, 160, ""},
                      ThresholdCase{"NRA-A-17", 11, false, 190, "Legacy target setting"},
                      ThresholdCase{"NRA-A-17", 12, false, 170, "FW higher than 13 setting used"},
                      ThresholdCase{"NSRA_25", 1500, false, 170, ""},
                      ThresholdCase{"NSRA_25", 999, false, 170, ""},
                      ThresholdCase{"50m_rifle", 2500, true, 160,
                                    "Forced sensitivity setting used"},
                      ThresholdCase{"CFP", 12, true, 160, "Forced sensitivity setting used"},
                      ThresholdCase{"debug", 3500, true, 160, ""}));

TEST(Catalogue, practice_lists_depend_on_the_firmware_family) {
    // Reduces a practice list to its shown texts, so that sizes, positions and whole lists can be
    // compared without the identifiers.
    auto texts = [](std::uint16_t fw, bool factory) {
        std::vector<std::string> out;
        for (const auto& line : practice_list(fw, factory)) out.push_back(line.text);
        return out;
    };
    EXPECT_EQ(texts(10, false).size(), 15u);
    const auto factory = texts(10, true);
    // The factory flag makes the list for firmware 10 one line longer, 16 instead of 15. ASSERT
    // protects the indexing that follows.
    ASSERT_EQ(factory.size(), 16u);
    EXPECT_EQ(factory[4], "50m/25m PISTOL");
    EXPECT_EQ(factory.back(), "NSRA 50-yard rifle");
    const auto family1 = practice_list(1500, false);
    ASSERT_EQ(family1.size(), 11u);
    // Text and identifier are checked on the same line of the list, because the shown text must
    // lead to the right catalogue row.
    EXPECT_EQ(family1[4].text, "25m rapid fire target (CFP)");
    EXPECT_EQ(family1[4].identifier, "rapid_CFP");
    EXPECT_EQ(texts(2500, false), (std::vector<std::string>{"Biathlon", "debug"}));
    const auto family3 = practice_list(3500, false);
    ASSERT_EQ(family3.size(), 2u);
    EXPECT_EQ(family3[0].text, "50m/25m PISTOL");
    EXPECT_EQ(family3[0].identifier, "50m_pistol");  // the precision pistol face
    EXPECT_EQ(family3[1].text, "debug");
    // Versions 1500, 2500 and 3500 have lists, yet the round thousands give an empty one even with
    // the factory flag set. A change to the range comparisons must keep these bounds excluded.
    for (std::uint16_t none :
         {std::uint16_t{1000}, std::uint16_t{2000}, std::uint16_t{3000}, std::uint16_t{4000}}) {
        EXPECT_TRUE(practice_list(none, true).empty()) << none;
    }
}

TEST(Catalogue, zoom_on_narrow_windows_gives_way_to_the_disciplines_own) {
    struct Case {
        std::string id;
        int width;
        double zoom;
    };
    // The widths 1399 and 1400 sit on either side of the narrow limit: ilmaluodikko falls from 2.0
    // at 1800 to 1.5 at 1399, while NSRA_25 still gets 1.0 at 1400. A narrow window does not mean
    // 1.5 for everyone: at 1100 airrifle gets 1.5, but DAN-M84 gets 2.0 and hunting_rifle_100m
    // 2.5.
    for (const Case& c :
         {Case{"airrifle", 1800, 1.0}, Case{"airrifle", 1100, 1.5}, Case{"ilmaluodikko", 1800, 2.0},
          Case{"ilmaluodikko", 1399, 1.5}, Case{"hunting_rifle_100m", 1100, 2.5},
          Case{"DAN-M84", 1100, 2.0}, Case{"bench_rest_50m", 1800, 1.5}, Case{"NSRA_50", 1800, 1.5},
          Case{"NSRA_25", 1400, 1.0}}) {
        EXPECT_DOUBLE_EQ(opening_zoom(c.id, c.width), c.zoom) << c.id << " " << c.width;
    }
}

// The flags are mixed to show which one is read. Practice on 50m_rifle is integer although
// smallbore_rifle_decimals is on, whereas a match on it is decimal. A 50m_pistol match stays
// integer although airpistol_decimals is on.
TEST(Catalogue, decimal_mode_of_practice_and_match) {
    TempDataDir dir;
    Settings_data settings(dir.data_dir());
    settings.airpistol_decimals = true;
    settings.airrifle_decimals = false;
    settings.smallbore_rifle_decimals = true;
    settings.smallbore_rifle_3positions_decimals = true;
    EXPECT_TRUE(practice_decimals(*find_discipline("rapid_CFP"), settings));
    EXPECT_FALSE(practice_decimals(*find_discipline("50m_rifle"), settings));
    EXPECT_TRUE(match_decimals("50m_rifle", settings));
    EXPECT_TRUE(match_decimals("50m_3positions", settings));
    EXPECT_FALSE(match_decimals("airrifle", settings));
    EXPECT_FALSE(match_decimals("50m_pistol", settings));
}

// The two numberings must not be mixed: 5 is 50m_pistol in an autosave but 50m_3positions in a
// saved session. Identifiers without a code of their own, unknown ones included, get 20 and 6. The
// saved code 6 also covers ilmaluodikko and debug, so it cannot be turned back into one
// discipline.
TEST(Catalogue, archive_codes_differ_between_autosave_and_saved_session) {
    struct Case {
        std::string id;
        int autosave;
        int saved;
    };
    for (const Case& c :
         {Case{"airrifle", 2, 2}, Case{"ilmaluodikko", 3, 6}, Case{"50m_pistol", 5, 3},
          Case{"biathlon", 6, 4}, Case{"50m_3positions", 7, 5}, Case{"debug", 8, 6},
          Case{"CFP", 20, 6}, Case{"no such", 20, 6}}) {
        EXPECT_EQ(autosave_discipline_code(c.id), c.autosave) << c.id;
        EXPECT_EQ(saved_discipline_code(c.id), c.saved) << c.id;
    }
}

// Stands in for the real windows and keeps the calls in one list, so a test can check their order
// as well as their number.
class RecordingOpener : public PracticeWindowOpener {
  public:
    explicit RecordingOpener(MainWindow& m) : main(m) {}
    void hide_main_window() override { events.push_back("hide"); }
    void show_main_window() override { events.push_back("show"); }
    void open_shooting_window() override {
        // Discipline and decimals are read at the moment of the call, so an opener that set them
        // after opening the window would leave the wrong text here.
        events.push_back("open " + main.discipline + (main.decimals ? " decimals" : " integer"));
    }
    // A reference, not a copy: the MainWindow must outlive this opener, and changes made to it by
    // the code under test are seen here.
    MainWindow& main;
    std::vector<std::string> events;
};

// Members are built in declaration order, whatever the initialiser list says: dir comes before
// main, which needs its path, and main before opener, which refers to it. The port is ready too
// when the constructor body attaches it.
struct OpeningFixture {
    OpeningFixture() : main(Settings_data(dir.data_dir())), opener(main) {
        main.target.attach(port);
        // Debug and the light start switched on, so that an opener which clears either of them
        // leaves a visible difference.
        main.settings.debug = true;
        main.settings.lights_on = true;
    }
    TempDataDir dir;
    MainWindow main;
    std::shared_ptr<FakeSerialPort> port = std::make_shared<FakeSerialPort>();
    RecordingOpener opener;
};

TEST(PracticeOpening, pistol_rows_set_limits_and_turn_debug_off) {
    OpeningFixture f;
    f.main.settings.airpistol_decimals = true;
    open_practise_50m_pistol(f.main, f.opener);
    EXPECT_FALSE(f.main.settings.debug);
    EXPECT_DOUBLE_EQ(f.main.settings.allowed_error, 20);
    EXPECT_DOUBLE_EQ(f.main.settings.warning_treshold, 5);
    EXPECT_EQ(f.main.status.load(), AppStatus::PRACTISE);
    EXPECT_EQ(f.opener.events, (std::vector<std::string>{"hide", "open 50m_pistol decimals"}));
    EXPECT_EQ(f.port->input_resets(), 1);
    // Opening a pistol row discards pending input once but sends the target nothing, unlike the
    // light rows below.
    EXPECT_TRUE(f.port->writes().empty());
}

TEST(PracticeOpening, plain_rows_leave_settings_alone) {
    OpeningFixture f;
    // Taken before opening, so the test holds whatever the default is.
    const double allowed = f.main.settings.allowed_error;
    open_practise_airrifle(f.main, f.opener);
    EXPECT_TRUE(f.main.settings.debug);
    EXPECT_DOUBLE_EQ(f.main.settings.allowed_error, allowed);
    EXPECT_TRUE(f.main.settings.lights_on);
    EXPECT_EQ(f.main.discipline, "airrifle");
}

// Sending the light command and clearing lights_on are separate effects. The NRA_A rows send the
// command yet leave the setting true, while 50m_rifle and hunting_rifle_100m do both.
TEST(PracticeOpening, light_rows_switch_the_light_off_and_only_some_clear_the_setting) {
    struct Case {
        void (*open)(MainWindow&, PracticeWindowOpener&);
        bool lights_on_after;
        double allowed_error;
        double warning;
    };
    for (const Case& c :
         {Case{open_practise_50m_rifle, false, 10, 3}, Case{open_practise_NRA_A_23, true, 20, 3},
          Case{open_practise_NRA_A_17, true, 30, 3},
          Case{open_practise_hunting_rifle_100m, false, 10, 5}}) {
        OpeningFixture f;
        c.open(f.main, f.opener);
        // The explicit length of 2 keeps the zero byte. Built from the literal alone, the string
        // would end at that byte and hold just the letter b.
        EXPECT_EQ(f.port->written_text(), std::vector<std::string>{std::string("b\0", 2)});
        EXPECT_EQ(f.port->input_resets(), 1);
        EXPECT_EQ(f.main.settings.lights_on, c.lights_on_after) << f.main.discipline;
        EXPECT_DOUBLE_EQ(f.main.settings.allowed_error, c.allowed_error);
        EXPECT_DOUBLE_EQ(f.main.settings.warning_treshold, c.warning);
    }
}

TEST(PracticeOpening, open_practise_follows_the_setting_and_skips_match_only_identifiers) {
    OpeningFixture f;
    f.main.settings.practise_discipline = "biathlon";
    EXPECT_TRUE(open_practise(f.main, f.opener));
    EXPECT_TRUE(f.main.settings.is_practise);
    EXPECT_EQ(f.main.discipline, "biathlon");
    EXPECT_DOUBLE_EQ(f.main.settings.allowed_error, 40);
    EXPECT_DOUBLE_EQ(f.main.settings.warning_treshold, 15);

    // A second fixture is needed because the first has already left AppStatus::MAIN and recorded
    // events. A refused identifier must return false with no window hidden or opened and the
    // status unchanged.
    OpeningFixture g;
    g.main.settings.practise_discipline = "50m_3positions";
    EXPECT_FALSE(open_practise(g.main, g.opener));
    EXPECT_TRUE(g.opener.events.empty());
    EXPECT_EQ(g.main.status.load(), AppStatus::MAIN);
}

// No port is attached here, so the light command has nowhere to go. The setting must still end up
// off and both window calls, hide and open, must still happen.
TEST(PracticeOpening, opens_without_a_target_port) {
    TempDataDir dir;
    MainWindow main{Settings_data(dir.data_dir())};
    RecordingOpener opener(main);
    open_practise_50m_moving(main, opener);
    EXPECT_FALSE(main.settings.lights_on);
    EXPECT_EQ(opener.events.size(), 2u);
}

}  // namespace
}  // namespace halvik::testing
