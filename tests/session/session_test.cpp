/*
 * Drives a session through a fake station and checks the scores, positions, strings, inner tens
 * and removals it records, and what it sends out. A test usually changes the station's settings,
 * opens a window, feeds shots into that window's session and then reads two places: the session's
 * own public lists and the logs kept by the fakes for serial port, uploader, speaker, prompter,
 * calibration and reports. Scores run oldest first while positions run newest first, so many
 * expectations depend on which end of a list they index. Centring opens a second window with its
 * own session, and station.window() then refers to that newer one.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "session/session_fakes.h"
#include "session/session_files.h"
#include "support/console_capture.h"

namespace halvik::testing {
namespace {

// Shots for the test face: the score is x, y > 0 makes an inner ten.
constexpr double kInner = 1.0;
constexpr double kPlain = -1.0;

// One scoring mode with the results expected from the same three shots, 10.9, 10.2 and 9.8.
struct ScoringCase {
    bool decimals;
    std::vector<double> all_shots;
    double total;
    std::vector<int> inner_ten_list;
};

class ScoringModes : public ::testing::TestWithParam<ScoringCase> {};

// all_shots holds the scores of the active mode, whereas all_shots_decimals must hold the face's
// decimal values in both modes.
TEST_P(ScoringModes, three_shots_give_mode_specific_scores_totals_and_inner_tens) {
    const ScoringCase& c = GetParam();
    FakeStation station("airrifle", c.decimals);
    Session& s = station.open_window().session();
    s.add_shot(10.9, kInner);
    s.add_shot(10.2, kPlain);
    s.add_shot(9.8, kPlain);
    EXPECT_EQ(s.all_shots, c.all_shots);
    EXPECT_EQ(s.all_shots_decimals, (std::vector<double>{10.9, 10.2, 9.8}));
    EXPECT_DOUBLE_EQ(s.total_score, c.total);
    EXPECT_EQ(s.inner_ten_list, c.inner_ten_list);
    EXPECT_EQ(s.inner_tens, static_cast<int>(c.inner_ten_list.size()));
    EXPECT_EQ(s.shot_counter, 3);
    // Positions newest first.
    ASSERT_EQ(s.shots.size(), 3u);
    EXPECT_DOUBLE_EQ(s.shots[0][0], 9.8);
    EXPECT_DOUBLE_EQ(s.shots[2][0], 10.9);
}

// Integer mode cuts the fraction rather than rounding, so 9.8 counts as 9 and the total is 10 + 10
// + 9 = 29. Decimal mode adds up to 30.9 and lists no inner ten, although the first shot has y
// above zero.
INSTANTIATE_TEST_SUITE_P(Session, ScoringModes,
                         ::testing::Values(ScoringCase{false, {10, 10, 9}, 29, {1}},
                                           ScoringCase{true, {10.9, 10.2, 9.8}, 30.9, {}}));

// The first string is nine shots of 9.5 counted as 9 plus one 8, which is 81 + 8 = 89. The second
// is 7 plus nine tens, 97, and the total is 89 + 97 = 186.
TEST(SessionStrings, tenth_shot_closes_a_string_and_eleventh_starts_the_next) {
    FakeStation station("airrifle", false);
    Session& s = station.open_window().session();
    for (int i = 1; i <= 9; ++i) s.add_shot(9.5, kPlain);
    EXPECT_TRUE(s.series.empty());
    s.add_shot(8.0, kPlain);
    EXPECT_EQ(s.series, std::vector<double>{89});
    // A finished string stays in current_string until the next shot arrives; only the eleventh
    // shot replaces its ten scores with a new list.
    EXPECT_EQ(s.current_string.size(), 10u);
    s.add_shot(7.0, kPlain);
    EXPECT_EQ(s.current_string, std::vector<double>{7});
    for (int i = 12; i <= 20; ++i) s.add_shot(10.0, kPlain);
    EXPECT_EQ(s.series, (std::vector<double>{89, 97}));
    EXPECT_DOUBLE_EQ(s.total_score, 186);
}

TEST(SessionCounting, sighter_is_drawn_scored_and_spoken_but_changes_no_record) {
    FakeStation station;
    station.main.settings.voice = true;
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    w.sighters_practise = true;
    station.main.target.target_numbers = {1};
    s.append_target_number(1);
    s.add_shot(9.3, kPlain);
    EXPECT_EQ(s.visible_shots.size(), 1u);
    EXPECT_EQ(s.target_numbers_visible, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(s.last_shot, 9);
    // The shot lies at (9.3, -1), about 6 degrees below the right-hand axis, and the nearest hour
    // is 3. The spoken score is the whole number 9, not 9.3.
    EXPECT_EQ(station.speaker.texts, std::vector<std::string>{"9at3oclock"});
    EXPECT_EQ(s.shot_counter, 0);
    EXPECT_TRUE(s.shots.empty());
    EXPECT_TRUE(s.all_shots.empty());
    EXPECT_DOUBLE_EQ(s.total_score, 0);
    // A sighter must not write the backup file either, so that the file holds nothing but the
    // counted record.
    EXPECT_FALSE(std::filesystem::exists(backup_path(station.main.settings)));
}

// The two changeover phases treat the entry points differently: add_shot leaves the counter at 0,
// while add_miss raises it to 1. A new station for each phase keeps the first phase's miss out of
// the second, and the phase name is printed on failure.
TEST(SessionCounting, in_changeover_phases_a_shot_does_not_count_but_a_miss_does) {
    for (AppStatus phase :
         {AppStatus::MATCH_CHANGEOVER_SIGHTERS, AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS}) {
        FakeStation station;
        Session& s = station.open_window().session();
        station.main.status = phase;
        s.add_shot(10.0, kPlain);
        EXPECT_EQ(s.shot_counter, 0) << to_string(phase);
        s.add_miss();
        EXPECT_EQ(s.shot_counter, 1) << to_string(phase);
        // The single zero is the miss; the 10.0 fired before it must not have entered the scores.
        EXPECT_EQ(s.all_shots, std::vector<double>{0});
    }
}

TEST(SessionMiss, miss_scores_zero_without_position_and_keeps_the_last_position) {
    FakeStation station;
    // Uploads depend on this setting, and the end of the test needs both of them.
    station.main.settings.allow_ip = true;
    Session& s = station.open_window().session();
    s.add_shot(9.0, 4.0);
    // Taken before the miss is added, because the file is later compared with the state as it was
    // at this point.
    const std::string backup_after_shot = backup_text(s, station.main.settings.shooter_name);
    s.add_miss();
    EXPECT_EQ(s.shot_counter, 2);
    EXPECT_EQ(s.all_shots, (std::vector<double>{9, 0}));
    EXPECT_EQ(s.all_shots_decimals, (std::vector<double>{9.0, 0.0}));
    EXPECT_DOUBLE_EQ(s.total_score, 9);
    // A miss lengthens the score lists but not the position lists, so from here on a score index
    // can no longer be used directly as a position index.
    EXPECT_EQ(s.shots.size(), 1u);
    EXPECT_EQ(s.visible_shots.size(), 1u);
    EXPECT_EQ(s.last_shot_XY, (std::array<double, 2>{9.0, 4.0}));
    EXPECT_EQ(s.last_shot_text(), "0.0");
    // The backup file still shows the state after the shot.
    std::ifstream in(backup_path(station.main.settings));
    // The empty braces give the end-of-stream iterator, so the string receives the whole file
    // including spaces and line breaks, which the exact comparison needs.
    const std::string on_disk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(on_disk, backup_after_shot);
    // Both were uploaded; the miss repeats the previous position.
    ASSERT_EQ(station.uploader.uploads.size(), 2u);
    EXPECT_EQ(station.uploader.uploads[1].value, "0.0");
    EXPECT_EQ(station.uploader.uploads[1].index, 2);
    EXPECT_EQ(station.uploader.uploads[1].xy, (std::array<double, 2>{9.0, 4.0}));
}

// During sighter practice a miss follows the same rule as a shot: neither the counter nor the
// scores change.
TEST(SessionMiss, miss_in_sighter_practice_changes_no_count) {
    FakeStation station;
    FakeWindow& w = station.open_window();
    w.sighters_practise = true;
    w.session().add_miss();
    EXPECT_EQ(w.session().shot_counter, 0);
    EXPECT_TRUE(w.session().all_shots.empty());
}

TEST(SessionUpload, counted_shot_uploads_address_lane_decimal_score_number_and_position) {
    FakeStation station("airrifle", false);
    station.main.settings.allow_ip = true;
    station.main.settings.lane = 2;
    station.main.settings.master_ip_address = "10.0.0.5";
    Session& s = station.open_window().session();
    for (int i = 0; i < 4; ++i) s.add_shot(9.0, kPlain);
    s.add_shot(10.4, 41.06);
    // This is an ASSERT because back() on an empty list is undefined behaviour; the test has to
    // stop here if nothing was uploaded.
    ASSERT_EQ(station.uploader.uploads.size(), 5u);
    const ShotUpload& u = station.uploader.uploads.back();
    EXPECT_EQ(u.address, "10.0.0.5");
    EXPECT_EQ(u.port, station.main.settings.port_out);
    EXPECT_EQ(u.lane, 2);
    EXPECT_EQ(u.value, "10.4");  // the face's decimal score, also in integer scoring
    // The index is the shot's running number counted from 1: four shots of 9.0 came first, so this
    // one is the fifth.
    EXPECT_EQ(u.index, 5);
    EXPECT_EQ(u.xy, (std::array<double, 2>{10.4, 41.06}));
}

// The two conditions are tried one at a time. The first shot counts but is fired before remote
// control is switched on; the second has remote control on but is a sighter.
TEST(SessionUpload, sighters_and_a_station_without_remote_control_upload_nothing) {
    FakeStation station;
    FakeWindow& w = station.open_window();
    w.session().add_shot(9.0, kPlain);
    station.main.settings.allow_ip = true;
    w.sighters_practise = true;
    w.session().add_shot(9.0, kPlain);
    EXPECT_TRUE(station.uploader.uploads.empty());
}

// Twelve counted integer shots with inner tens at 2, 5 and 12.
Session& twelve_shots_with_inner_tens(FakeStation& station) {
    // The counted scores become 2, 10, 4, 5, 10, 7, 8, 9, 1, 2 in the first string, sum 58,
    // followed by 3 and 10 in the second. The removal tests rely on this layout, so changing the
    // formula changes which rows can be told apart.
    Session& s = station.open_window().session();
    for (int n = 1; n <= 12; ++n) {
        const bool inner = n == 2 || n == 5 || n == 12;
        // Noted before the shot it belongs to; the removal test expects shot n to be paired with
        // the value n * 1e-4.
        s.note_shot_covariance({n * 1e-4, 0, 0});  // tells the shots apart
        s.add_shot(inner ? 10.5 : static_cast<double>(n % 9) + 1.0, inner ? kInner : kPlain);
        // The first value of the frame is the shot number, so a row of raw can be traced back to
        // its shot after a removal.
        s.record_frame({static_cast<std::uint16_t>(n), 0, 0, 0}, 175, 0);
    }
    return s;
}

// A shot number to remove from the twelve, with the inner-ten list and count expected afterwards.
struct RemovalCase {
    int removed;
    std::vector<int> inner_ten_list;
    int inner_tens;
};

class InnerTenRenumbering : public ::testing::TestWithParam<RemovalCase> {};

// Entries of inner_ten_list are shot numbers counted from 1, so a removal has to drop the removed
// number and lower each larger one by one. Otherwise the list would point at neighbouring shots.
TEST_P(InnerTenRenumbering, list_keeps_pointing_at_the_same_shots) {
    FakeStation station;
    Session& s = twelve_shots_with_inner_tens(station);
    ASSERT_EQ(s.inner_ten_list, (std::vector<int>{2, 5, 12}));
    s.remove_shot_data(GetParam().removed);
    EXPECT_EQ(s.inner_ten_list, GetParam().inner_ten_list);
    EXPECT_EQ(s.inner_tens, GetParam().inner_tens);
    EXPECT_EQ(s.shot_counter, 11);
}

// Removing 3 turns 5 and 12 into 4 and 11. Removing 5 drops that entry, keeps 2 and turns 12 into
// 11. Removing 12, the last shot, shifts nothing.
INSTANTIATE_TEST_SUITE_P(Session, InnerTenRenumbering,
                         ::testing::Values(RemovalCase{3, {2, 4, 11}, 3},
                                           RemovalCase{5, {2, 11}, 2}, RemovalCase{12, {2, 5}, 2}));

TEST(SessionRemoval, removal_deletes_the_shots_rows_rebuilds_strings_and_updates_window) {
    FakeStation station;
    Session& s = twelve_shots_with_inner_tens(station);
    // This sum, the removed score and the position row are copied out first, because the removal
    // rewrites the lists they come from.
    const double first_string = s.series.at(0);
    const double removed_score = s.all_shots[2];  // shot 3
    // Positions are newest first, so shot 3 of 12 sits at index 12 - 3 = 9. Its position (4, -1)
    // occurs once, which makes the later count of zero meaningful; shots 1 and 10, for example,
    // share a position.
    const auto oldest_third_row = s.shots[12 - 3];
    s.remove_shot_data(3);

    EXPECT_EQ(s.all_shots.size(), 11u);
    EXPECT_EQ(s.shots.size(), 11u);
    EXPECT_EQ(std::count(s.shots.begin(), s.shots.end(), oldest_third_row), 0);
    // Its covariance went with it; the others stay paired with their shots, newest first.
    ASSERT_EQ(s.shot_covariances.size(), 11u);
    // Index 0 is still shot 12. Indexes 8 and 9 now hold shots 4 and 2, the neighbours on either
    // side of the gap left by shot 3.
    EXPECT_DOUBLE_EQ(s.shot_covariances[0][0], 12e-4);
    EXPECT_DOUBLE_EQ(s.shot_covariances[8][0], 4e-4);
    EXPECT_DOUBLE_EQ(s.shot_covariances[9][0], 2e-4);
    ASSERT_EQ(s.raw.size(), 11u);
    // Raw frames run oldest first, the opposite of positions and covariances, so index 2 now holds
    // the frame of the former shot 4.
    EXPECT_EQ(s.raw[2][0], 4);  // the row of the third frame went
    // Shot 11 moved into the first string, whose sum changed by the difference.
    ASSERT_EQ(s.series.size(), 1u);
    // With the helper's numbers this is 58 - 4 + 3 = 57: shot 3 scored 4, and the former shot 11,
    // now at index 9, scored 3.
    EXPECT_DOUBLE_EQ(s.series[0], first_string - removed_score + s.all_shots[9]);
    EXPECT_EQ(s.current_string, std::vector<double>{s.all_shots[10]});
    // The rebuilt total is 57 + 10 = 67, which equals the old 71 less the removed 4. Whole numbers
    // of this size are exact in a double, so plain equality works.
    EXPECT_EQ(s.total_score, first_string - removed_score + s.all_shots[9] + s.all_shots[10]);

    FakeWindow& w = station.window();
    EXPECT_EQ(w.shot_counter_label, 11);
    EXPECT_EQ(w.total_label, std::to_string(static_cast<int>(s.total_score)));
    EXPECT_EQ(w.inner_tens_label, "3-X");
    // One removal must cause one redraw and one warning, not one for each list or label it
    // updates.
    EXPECT_EQ(w.redraws, 1);
    EXPECT_EQ(w.removed_warnings, 1);

    // The next shot completes the rebuilt second string's first place.
    s.add_shot(7.0, kPlain);
    // This is the twelfth score after the removal, so it is only the second of its string and adds
    // no new sum to series.
    EXPECT_EQ(s.series.size(), 1u);
    EXPECT_EQ(s.current_string.size(), 2u);
}

// The remaining shots give 10.4 + 10.1 = 20.5. The first has y above zero, yet the inner-ten label
// stays empty because decimal scoring does not show that count.
TEST(SessionRemoval, decimal_removal_rounds_total_and_shows_no_inner_tens) {
    FakeStation station("airrifle", true);
    station.main.settings.debug = true;
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    s.add_shot(10.4, kInner);
    s.add_shot(9.8, kPlain);
    s.add_shot(10.1, kPlain);
    s.remove_shot_data(2);
    EXPECT_DOUBLE_EQ(s.total_score, 20.5);
    EXPECT_EQ(w.total_label, "20.5");
    EXPECT_EQ(w.inner_tens_label, "");
    EXPECT_EQ(w.shot_counter_label, -1);  // not shown in debug mode
}

// Shot numbers start at 1. With one counted shot, 0 and 2 lie just outside the valid range on
// either side and -1 is negative; each must throw before anything is changed.
TEST(SessionRemoval, shot_numbers_outside_the_counted_scores_are_refused) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.add_shot(9.0, kPlain);
    for (int n : {0, 2, -1}) {
        EXPECT_THROW(s.remove_shot_data(n), NoSuchShot) << n;
    }
    EXPECT_EQ(s.shot_counter, 1);
}

// The position row is found by counting the shot number from the oldest row, and a miss has no row
// of its own. Removing number 1 therefore takes the only row, which came from the 9.0, while the
// score 9 stays. Removing number 2 later finds no such row and changes only the scores.
TEST(SessionRemoval, after_a_miss_a_missing_position_row_is_left_alone) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.add_miss();
    s.add_shot(9.0, kPlain);
    s.remove_shot_data(1);  // the miss: 1st oldest of one row is that row
    EXPECT_EQ(s.all_shots, std::vector<double>{9});
    EXPECT_TRUE(s.shots.empty());
    s.add_miss();
    s.remove_shot_data(2);  // no second row exists
    EXPECT_EQ(s.all_shots, std::vector<double>{9});
}

// A raw x, the target it belongs to, and the x that remains after that target's centre has been
// subtracted.
struct BiathlonCase {
    double x;
    int target_number;
    double scored_x;
};

class BiathlonCorrection : public ::testing::TestWithParam<BiathlonCase> {};

// The corrected x has to reach the scoring face, the last position and both position lists alike;
// a list left with the raw x would disagree with the score.
TEST_P(BiathlonCorrection, x_picks_the_target_and_moves_onto_its_centre) {
    const BiathlonCase& c = GetParam();
    FakeStation station("biathlon", true, 2500);
    Session& s = station.open_window().session();
    // Must exist before the shot is added, since the message it looks for is printed during that
    // call.
    ConsoleCapture console;
    // The number starts as 1, so the rows expecting another target show that the correction
    // changes it.
    s.append_target_number(1);
    s.add_shot(c.x, 2.0);
    EXPECT_EQ(s.target_numbers.back(), c.target_number);
    EXPECT_EQ(s.target_numbers_visible.back(), c.target_number);
    EXPECT_DOUBLE_EQ(station.scored.back()[0], c.scored_x);
    EXPECT_DOUBLE_EQ(s.last_shot_XY[0], c.scored_x);
    EXPECT_DOUBLE_EQ(s.shots.front()[0], c.scored_x);
    EXPECT_DOUBLE_EQ(s.visible_shots.front()[0], c.scored_x);
    EXPECT_TRUE(console.contains("Making biathlon target corrections"));
}

// The rows imply centres at -440, -220, 0, 220 and 440, for example -400 + 440 = 40 and 200 - 220
// = -20. The values -330, -110 and 330 lie exactly halfway between two centres and go to the
// higher-numbered target.
INSTANTIATE_TEST_SUITE_P(Session, BiathlonCorrection,
                         ::testing::Values(BiathlonCase{-400, 1, 40}, BiathlonCase{-330, 2, -110},
                                           BiathlonCase{-250, 2, -30}, BiathlonCase{-110, 3, -110},
                                           BiathlonCase{5, 3, 5}, BiathlonCase{200, 4, -20},
                                           BiathlonCase{330, 5, -110}, BiathlonCase{400, 5, -40}));

// With firmware 2500 an x of -250 would become -30 on target 2. With 1500 the same x is scored
// unchanged and the target number stays 1.
TEST(SessionBiathlon, other_firmware_families_keep_the_position) {
    FakeStation station("biathlon", true, 1500);
    Session& s = station.open_window().session();
    s.append_target_number(1);
    s.add_shot(-250, 2.0);
    EXPECT_DOUBLE_EQ(station.scored.back()[0], -250);
    EXPECT_EQ(s.target_numbers.back(), 1);
}

// The name selects the session call to make, and writes lists what the port must receive in order;
// an empty list means that nothing may be sent.
struct CommandCase {
    std::string name;
    std::uint16_t fw_version;
    int band_move;
    std::vector<std::string> writes;
};

class TargetCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TargetCommands, commands_write_the_protocol_bytes) {
    const CommandCase& c = GetParam();
    FakeStation station("airrifle", false, c.fw_version);
    station.main.settings.band_move_airpistol = c.band_move;
    Session& s = station.open_window().session();
    // A row's name must match one of these strings exactly, because any other name makes no call
    // at all.
    if (c.name == "treshold") s.set_target_treshold(160);
    if (c.name == "auto feed") s.move_paper_auto();
    if (c.name == "manual feed") s.move_paper_manual();
    if (c.name == "random") s.random_shot();
    EXPECT_EQ(station.port->written_text(), c.writes) << c.name << " fw " << c.fw_version;
}

// The threshold 160 goes out as the letter k and the single byte 0xa0, but only from firmware 6
// on, not with 5. For automatic feed, firmware 0 sends 7 for settings 7 and 9 alike, while 1500
// passes the 9 through. Manual feed sends 7 with firmware 0, nothing with 1 and 9 with 2.
INSTANTIATE_TEST_SUITE_P(
    Session, TargetCommands,
    ::testing::Values(CommandCase{"treshold", 5, 2, {}}, CommandCase{"treshold", 6, 2, {"k\xa0"}},
                      CommandCase{"auto feed", 10, 2, {"2"}}, CommandCase{"auto feed", 0, 7, {"7"}},
                      CommandCase{"auto feed", 0, 9, {"7"}},
                      CommandCase{"auto feed", 1500, 9, {"9"}},
                      CommandCase{"manual feed", 0, 2, {"7"}}, CommandCase{"manual feed", 1, 2, {}},
                      CommandCase{"manual feed", 2, 2, {"9"}},
                      CommandCase{"random", 10, 2, {"r"}}));

TEST(SessionCommands, threshold_records_the_value_even_when_nothing_is_sent) {
    FakeStation station("airrifle", false, 5);
    ConsoleCapture console;
    Session& s = station.open_window().session();
    s.set_target_treshold(180);
    EXPECT_EQ(s.current_treshold, 180);
    EXPECT_TRUE(station.port->writes().empty());
    EXPECT_TRUE(console.contains("not supported in old targets"));
    // The value travels as one byte, so 256 is the first number that does not fit. It is refused
    // even with this firmware, to which no threshold is sent.
    EXPECT_THROW(s.set_target_treshold(256), std::out_of_range);
}

TEST(SessionCommands, opening_sends_the_disciplines_threshold) {
    FakeStation station("airrifle", false, 10);
    station.main.settings.sensitivity = 158;
    // Keeps what the session writes while opening, which is the very thing under test; the other
    // command tests expect a log without it. The byte 0x9e is 158, the sensitivity set above.
    Session& s = station.open_window(/*keep_writes=*/true).session();
    EXPECT_EQ(station.port->written_text(), std::vector<std::string>{"k\x9e"});
    EXPECT_EQ(s.current_treshold, 158);
}

TEST(SessionCommands, light_toggles_between_off_and_the_brightness_setting) {
    FakeStation station;
    station.main.settings.brightness = 120;
    station.main.settings.lights_on = true;
    Session& s = station.open_window().session();
    s.toggle_light();
    EXPECT_FALSE(station.main.settings.lights_on);
    s.toggle_light();
    EXPECT_TRUE(station.main.settings.lights_on);
    // Off is brightness zero and 0x78 is 120. The explicit length 2 is needed because a string
    // built from the bare literal would end at its zero byte.
    EXPECT_EQ(station.port->written_text(),
              (std::vector<std::string>{std::string("b\0", 2), "b\x78"}));
}

// A failed paper feed reaches the caller as SerialError. A failed random shot is caught inside the
// session, which prints a message and has the window reopen once; the count of 1 also shows that
// the failed feed asked for no reopening.
TEST(SessionCommands, failed_writes_propagate_except_for_the_random_shot) {
    FakeStation station;
    FakeWindow& w = station.open_window();
    station.port->fail_next_write();
    EXPECT_THROW(w.session().move_paper_manual(), SerialError);
    ConsoleCapture console;
    station.port->fail_next_write();
    EXPECT_NO_THROW(w.session().random_shot());
    EXPECT_TRUE(console.contains("Connection error"));
    EXPECT_EQ(w.reopens, 1);
}

TEST(SessionCommands, paper_feed_goes_to_the_port_of_the_latest_shot) {
    FakeStation station("airrifle", false, 10);
    auto second = std::make_shared<FakeSerialPort>("/dev/ttyFAKE1");
    station.main.target.add_port(second);
    Session& s = station.open_window().session();
    // The last argument is the index of the port that delivered the frame. Index 1 is the port
    // added above, so the next feed must go there and leave the first port untouched.
    s.record_frame({1, 2, 3, 4}, 175, 1);
    s.move_paper_auto();
    EXPECT_TRUE(station.port->writes().empty());
    EXPECT_EQ(second->written_text(), std::vector<std::string>{"2"});
}

TEST(SessionClock, reset_clock_sets_the_window_start_to_whole_seconds) {
    FakeStation station;
    FakeWindow& w = station.open_window();
    // A fractional advance, so that the whole number expected below shows the fraction being
    // dropped.
    station.clock.advance(12.75);
    w.session().reset_clock();
    EXPECT_DOUBLE_EQ(w.start_time, 1012.0);
}

// The mean (4, 2) is subtracted from each shot, giving (-3, -1), (-1, -1) and (4, 2). The original
// session stays with the first window, and the returned pointer refers to the session of the
// second.
TEST(SessionCentring, centring_reprints_the_moved_group_into_a_new_session) {
    FakeStation station;
    FakeWindow& first = station.open_window();
    first.correction = {5, 5};
    Session& s = first.session();
    s.add_shot(1, 1);
    s.add_shot(3, 1);
    s.add_shot(8, 4);  // mean (4, 2)
    Session* fresh = s.center_shots();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(station.windows.size(), 2u);
    FakeWindow& second = station.window();
    EXPECT_EQ(&second.session(), fresh);
    // Re-added newest first, so the new session holds them in reverse order.
    ASSERT_EQ(fresh->shots.size(), 3u);
    EXPECT_EQ(fresh->shots[0], (std::array<double, 2>{-3, -1}));
    EXPECT_EQ(fresh->shots[2], (std::array<double, 2>{4, 2}));
    EXPECT_EQ(fresh->target_numbers, (std::vector<int>{1, 1, 1}));
    // The new correction is the negated mean alone. The first window's (5, 5) is not added in,
    // which would have given (1, 3).
    EXPECT_EQ(second.correction, (std::array<double, 2>{-4, -2}));
    EXPECT_EQ(second.string_count, 3);
    EXPECT_DOUBLE_EQ(second.last_temp, 21);
    // skip_feed is set while each of the three shots is shown again and must be off afterwards, or
    // later shots would run with it too.
    EXPECT_EQ(second.shown_with_skip_feed, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(fresh->skip_feed);
    // Rescored at the moved positions.
    EXPECT_EQ(fresh->all_shots, (std::vector<double>{4, 0, 0}));
}

TEST(SessionCentring, reprint_clears_the_face_on_a_new_string_unless_testing_ammunition) {
    // Eleven shots are reprinted, so the eleventh opens a second string. That clears the face once
    // in normal use and not at all in the ammunition test; the string count restarts at 1 in both.
    for (bool bullet_test : {false, true}) {
        FakeStation station;
        station.main.settings.bullet_test_mode = bullet_test;
        Session& s = station.open_window().session();
        for (int i = 0; i < 11; ++i) s.add_shot(i, 0);
        s.center_shots();
        EXPECT_EQ(station.window().clears, bullet_test ? 0 : 1);
        EXPECT_EQ(station.window().string_count, 1);
    }
}

// Without shots there is no mean to centre on, so callers must expect a null result, and no second
// window is opened.
TEST(SessionCentring, without_shots_nothing_is_centred) {
    FakeStation station;
    Session& s = station.open_window().session();
    EXPECT_EQ(s.center_shots(), nullptr);
    EXPECT_EQ(station.windows.size(), 1u);
}

TEST(SessionClear, clearing_empties_the_record_but_keeps_the_latest_shot) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.append_target_number(1);
    s.add_shot(10.5, kInner);
    s.record_frame({1, 2, 3, 4}, 175, 0);
    // Marks the image first; otherwise the later comparison with the blank target would hold even
    // if clearing left the image alone.
    s.draw_shots();
    s.clear_session();
    EXPECT_EQ(s.shot_counter, 0);
    EXPECT_DOUBLE_EQ(s.total_score, 0);
    EXPECT_TRUE(s.shots.empty() && s.visible_shots.empty() && s.all_shots.empty() &&
                s.all_shots_decimals.empty() && s.series.empty() && s.raw.empty() &&
                s.temp_adc.empty() && s.inner_ten_list.empty() && s.current_string.empty());
    EXPECT_EQ(s.inner_tens, 0);
    EXPECT_FALSE(s.latest_shot_is_inner);
    // The infinity norm is the largest difference between any two matching pixel values, so zero
    // means the images are identical.
    EXPECT_EQ(cv::norm(s.target_image, s.target->target, cv::NORM_INF), 0);
    EXPECT_EQ(s.target_numbers, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(s.last_shot, 10);
    EXPECT_EQ(s.last_shot_XY, (std::array<double, 2>{10.5, kInner}));
}

TEST(SessionDrawing, drawing_marks_the_working_copy_only) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.append_target_number(1);
    s.add_shot(3, 4);
    s.draw_shots();
    // A norm above zero needs just one changed pixel. The blank copy must stay unmarked because it
    // is what the face is compared with here.
    EXPECT_GT(cv::norm(s.target_image, s.empty_target, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(s.empty_target, s.target->target, cv::NORM_INF), 0);
}

// The shot at (10.4, 10.4) lies 45 degrees from the top, one and a half hours, and is spoken as 1.
// The texts are stored when spoken, so switching the scoring mode afterwards does not alter them.
TEST(SessionSpeech, spoken_text_is_the_counted_score_and_clock_hour) {
    FakeStation station("airrifle", true);
    station.main.settings.voice = true;
    Session& s = station.open_window().session();
    s.add_shot(10.4, 10.4);  // up and to the right: 1 o'clock
    s.add_miss();            // 0.0 at the previous position
    station.main.decimals = false;
    EXPECT_EQ(station.speaker.texts, (std::vector<std::string>{"10.4at1oclock", "0.0at1oclock"}));
}

TEST(SessionSpeech, a_miss_before_any_shot_is_spoken_at_twelve) {
    FakeStation station("airrifle", true);
    station.main.settings.voice = true;
    Session& s = station.open_window().session();
    s.add_miss();  // no position yet: the centre, which counts as 12 o'clock
    EXPECT_EQ(station.speaker.texts, std::vector<std::string>{"0.0at12oclock"});
}

TEST(SessionSpeech, without_voice_nothing_is_spoken) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.add_shot(9.0, 1);
    s.add_miss();
    EXPECT_TRUE(station.speaker.texts.empty());
}

// Two shots are one below the minimum. The check comes before any question, label or calibration
// run, so the warning is the only visible effect.
TEST(SessionCalibration, fewer_than_three_shots_warn_and_do_not_calibrate) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.add_shot(9, 1);
    s.add_shot(9, 2);
    s.self_cal("all");
    EXPECT_EQ(station.prompter.shown,
              std::vector<std::string>{"Warning !|Need at least 3 shots for calibration"});
    EXPECT_TRUE(station.prompter.asked.empty());
    EXPECT_TRUE(station.calibration.modes.empty());
    EXPECT_EQ(station.window().calibrating_labels, 0);
}

TEST(SessionCalibration, calibration_autosaves_then_runs_and_reports_success) {
    FakeStation station;
    const auto previous = std::filesystem::current_path();
    // The autosave is looked for in the data folder, so that folder is made the working directory
    // first. The working directory belongs to the whole process, hence the saved previous path.
    std::filesystem::current_path(station.data.root());
    FakeWindow& w = station.open_window();
    for (int i = 0; i < 3; ++i) w.session().add_shot(9, i);
    w.session().self_cal("v");
    EXPECT_EQ(station.calibration.modes, std::vector<std::string>{"v"});
    EXPECT_EQ(w.calibrating_labels, 1);
    EXPECT_TRUE(std::filesystem::exists(station.data.root() / "shot_data.npz"));
    EXPECT_EQ(w.status_text, "Calibration succesfull");
    // The checks above are EXPECTs, which do not leave the function when they fail, so this
    // restore still runs and later tests start from the usual directory.
    std::filesystem::current_path(previous);
}

TEST(SessionReports, report_proposes_the_name_and_hands_over_the_session) {
    FakeStation station;
    station.main.settings.shooter_name = "Ann";
    // The answer given by the file dialog; the cancellation test sets none, and nothing is written
    // there.
    station.prompter.saved_files.otherwise = "/tmp/out.pdf";
    Session& s = station.open_window().session();
    s.add_shot(10.5, kInner);
    s.report();
    ASSERT_EQ(station.prompter.file_dialogs.size(), 1u);
    const FileDialog& dialog = station.prompter.file_dialogs[0];
    EXPECT_EQ(dialog.proposed_name, "Ann_airrifle_17-Dec-2026");
    EXPECT_EQ(dialog.default_extension, ".pdf");
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].pattern, "*.pdf");
    ASSERT_EQ(station.reports.reports.size(), 1u);
    const SessionReport& r = station.reports.reports[0];
    EXPECT_EQ(r.filename, "/tmp/out.pdf");
    // In integer scoring the 10.5 is reported as 10, while inner_tens carries the shot's number,
    // 1, rather than a count.
    EXPECT_EQ(r.scores, std::vector<double>{10});
    EXPECT_EQ(r.inner_tens, std::vector<int>{1});
    EXPECT_EQ(r.name, "Ann");
    EXPECT_EQ(r.date, "17-Dec-2026");
}

TEST(SessionReports, cancelled_file_dialog_writes_nothing) {
    FakeStation station;
    Session& s = station.open_window().session();
    s.report();
    s.print_shots();
    s.bullet_test_report();
    EXPECT_TRUE(station.reports.reports.empty() && station.reports.printouts.empty() &&
                station.reports.bullet_tests.empty());
}

TEST(SessionReports, shots_printout_carries_title_scale_and_calibre) {
    FakeStation station;
    station.main.settings.shooter_name = "Ann";
    station.main.settings.printer_X = 1.02;
    station.prompter.saved_files.otherwise = "/tmp/p.pdf";
    Session& s = station.open_window().session();
    s.add_shot(9.7, 1);
    s.print_shots();
    ASSERT_EQ(station.reports.printouts.size(), 1u);
    const ShotsPrintout& p = station.reports.printouts[0];
    EXPECT_EQ(p.title, "Shots Report - Ann, airrifle, 17-Dec-2026");
    // The printout carries the face's decimal value 9.7, although this station counts whole
    // points.
    EXPECT_EQ(p.shot_values, std::vector<double>{9.7});
    EXPECT_DOUBLE_EQ(p.X_scale, 1.02);
    EXPECT_DOUBLE_EQ(p.caliber, 4.5);
}

TEST(SessionReports, shots_printout_pairs_each_position_with_its_own_score_after_a_miss) {
    FakeStation station;
    station.prompter.saved_files.otherwise = "/tmp/p.pdf";
    Session& s = station.open_window().session();
    s.add_shot(9.7, 1);
    s.add_miss();
    s.add_shot(8.4, 1);
    s.print_shots();
    ASSERT_EQ(station.reports.printouts.size(), 1u);
    const ShotsPrintout& p = station.reports.printouts[0];
    ASSERT_EQ(p.shots.size(), 2u);
    // Oldest first, one score per position: the miss's 0.0 is not among them.
    EXPECT_EQ(p.shot_values,
              (std::vector<double>{s.all_shots_decimals[0], s.all_shots_decimals[2]}));
    // Makes sure the third score differs from the miss's 0.0; if both were zero, the comparison
    // above could not tell which one had been left out.
    EXPECT_NE(s.all_shots_decimals[2], 0.0);
}

TEST(SessionReports, ammunition_test_report_uses_the_centred_new_session) {
    FakeStation station;
    station.prompter.saved_files.otherwise = "/tmp/b.pdf";
    station.prompter.texts.otherwise = "lot 42";
    Session& s = station.open_window().session();
    s.add_shot(2, 2);
    s.add_shot(4, 2);
    s.bullet_test_report();
    ASSERT_EQ(station.reports.bullet_tests.size(), 1u);
    const BulletTestReport& r = station.reports.bullet_tests[0];
    EXPECT_EQ(r.comment, "lot 42");
    EXPECT_TRUE(r.decimals);
    // The mean of the two shots is (3, 2), so they move to (-1, 0) and (1, 0). The older shot is
    // re-added last and therefore comes first in the new session's newest-first list.
    EXPECT_EQ(r.shots, (ShotList{{-1, 0}, {1, 0}}));
    EXPECT_EQ(station.windows.size(), 2u);
}

TEST(SessionSnapshot, snapshot_pairs_scores_with_positions_in_firing_order) {
    FakeStation station("airrifle", false);
    Session& s = station.open_window().session();
    s.add_shot(10.4, -3.2);
    s.add_miss();
    s.add_shot(9.1, 0.5);
    s.add_shot(8.3, 0.5);
    // Taken before the removal but compared after it, so the check also shows that a snapshot does
    // not follow later changes.
    const ShotSnapshot before_removal = s.shot_snapshot();
    // Three position rows belong to four scores here. Removing number 2 takes the second-oldest
    // row, that of the 9.1, from the plain list, yet the new snapshot must still give the 9.1 its
    // position.
    s.remove_shot_data(2);  // the miss
    using E = ShotSnapshotEntry;
    EXPECT_EQ(before_removal.shots,
              (std::vector<E>{E{10.4, std::array<double, 2>{10.4, -3.2}}, E{0.0, std::nullopt},
                              E{9.1, std::array<double, 2>{9.1, 0.5}},
                              E{8.3, std::array<double, 2>{8.3, 0.5}}}));
    // Positions stay with their scores even where the plain lists no longer line up.
    EXPECT_EQ(s.shot_snapshot().shots, (std::vector<E>{E{10.4, std::array<double, 2>{10.4, -3.2}},
                                                       E{9.1, std::array<double, 2>{9.1, 0.5}},
                                                       E{8.3, std::array<double, 2>{8.3, 0.5}}}));
    // Sighters are not match shots.
    station.window().sighters_practise = true;
    s.add_shot(7.0, 1.0);
    EXPECT_EQ(s.shot_snapshot().shots.size(), 3u);
    s.clear_session();
    EXPECT_TRUE(s.shot_snapshot().shots.empty());
}

TEST(SessionSnapshot, snapshots_taken_while_shots_arrive_are_whole) {
    FakeStation station("airrifle", true);
    Session& s = station.open_window().session();
    std::atomic<bool> done{false};
    // The face's score is x, so score and position must agree in each entry; a snapshot caught
    // halfway through a shot would break that. A failing ASSERT in here ends only this thread's
    // function, and the main thread still joins it.
    std::thread reader([&] {
        while (!done) {
            const ShotSnapshot snap = s.shot_snapshot();
            for (const auto& e : snap.shots) {
                ASSERT_TRUE(e.position.has_value());
                ASSERT_DOUBLE_EQ(e.score, (*e.position)[0]);
            }
        }
    });
    for (int i = 0; i < 200; ++i) s.add_shot(5.0 + (i % 50) / 10.0, 1.0);
    // Must be set before the join, because the reader loops until it sees this flag. The join in
    // turn keeps the session and the flag alive for as long as the reader refers to them.
    done = true;
    reader.join();
    EXPECT_EQ(s.shot_snapshot().shots.size(), 200u);
}

}  // namespace
}  // namespace halvik::testing
