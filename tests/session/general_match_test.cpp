/*
 * Drives the shooting window through a fake station and checks what reaches its view, session,
 * settings, serial port and dialogs. A test of the window builds a ShootingStation, changes
 * settings if it needs to, calls open(), feeds shots, buttons or keys, and then reads back what
 * the fakes recorded. Dialog answers are queued in the prompter before the key that asks for them.
 * Opening a window already writes to the port, so tests that compare later writes call
 * clear_writes() first. A few tests call the size, font, time and picture functions directly,
 * without a window.
 */
#include "session/general_match.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "session/general_match_fakes.h"
#include "support/console_capture.h"

namespace halvik::testing {
namespace {

using Cells = std::vector<ScoreCell>;

// Returned by value, so a list held by a test does not change when the port is written to or
// cleared later.
std::vector<std::string> port_writes(const ShootingStation& station) {
    return station.port->written_text();
}

// Eleven shots make 14 cells: 11 scores, 2 string numbers and 1 sum. Column 0 holds the number, 1
// to 10 the shots and 11 the sum. The order matters too: a string's number is added right after
// its first score, and the sum right after its tenth.
TEST(GeneralMatchScoreboard, strings_of_ten_get_their_number_and_sum_cells) {
    ShootingStation station;
    station.open();
    for (int i = 0; i < 11; ++i) station.shoot(9.5);  // integer scoring: 9 each

    const Cells& cells = station.view().cells;
    ASSERT_EQ(cells.size(), 14u);
    EXPECT_EQ(cells[0], (ScoreCell{CellKind::Score, 0, 1, "9"}));
    EXPECT_EQ(cells[1], (ScoreCell{CellKind::StringNumber, 0, 0, "1:"}));
    EXPECT_EQ(cells[10], (ScoreCell{CellKind::Score, 0, 10, "9"}));
    EXPECT_EQ(cells[11], (ScoreCell{CellKind::StringSum, 0, 11, "90"}));
    EXPECT_EQ(cells[12], (ScoreCell{CellKind::Score, 1, 1, "9"}));
    EXPECT_EQ(cells[13], (ScoreCell{CellKind::StringNumber, 1, 0, "2:"}));
    // Labels belong to scores only, so the number and sum cells are left out: 11 of the 14.
    EXPECT_EQ(station.window().score_labels().size(), 11u);
    EXPECT_EQ(station.view().text(Element::Total), "99");
    EXPECT_EQ(station.view().text(Element::ShotCounter), "11");
}

// 10.4 has no exact binary form, so adding it ten times can land slightly beside 104. The cell and
// the total must still read 104.0.
TEST(GeneralMatchScoreboard, decimal_string_sum_is_rounded_to_one_decimal) {
    ShootingStation station("airrifle", true);
    station.open();
    for (int i = 0; i < 10; ++i) station.shoot(10.4);
    EXPECT_EQ(station.view().cells.back(), (ScoreCell{CellKind::StringSum, 0, 11, "104.0"}));
    EXPECT_EQ(station.view().text(Element::Total), "104.0");
}

TEST(GeneralMatchScoreboard, inner_ten_shows_x_only_in_integer_scoring) {
    struct Case {
        bool decimals;
        std::string cell, latest, inner;
    };
    // The same shot is fired under both scorings. Integer scoring puts X in place of the ten and
    // counts it, while decimal scoring keeps the figure 10.5 in the cell and as the latest score.
    for (const Case& c : {Case{false, "X", "X", "1-X"}, Case{true, "10.5", "10.5", ""}}) {
        SCOPED_TRACE(c.decimals);
        ShootingStation station("airrifle", c.decimals);
        station.open();
        station.shoot(10.5, 1.0);  // y > 0: the test face reports an inner ten
        EXPECT_EQ(station.view().cells.front().text, c.cell);
        EXPECT_EQ(station.view().text(Element::LatestScore), c.latest);
        EXPECT_EQ(station.view().text(Element::InnerTens), c.inner);
        EXPECT_FALSE(station.session().latest_shot_is_inner);  // cleared after showing
    }
}

TEST(GeneralMatchScoreboard, a_line_shot_is_marked_kept_and_listed_by_key_L) {
    ShootingStation station;  // integer scoring; the test face scores a shot by its x
    station.open();
    // Pressed before any shot, so that the first dialog is the one for an empty list. The second
    // press below gives the other entry in prompter.shown.
    station.window().on_key("L");
    // A 9 whose region (0.05 mm to its 95 % edge) reaches the 10 at x = 10.
    station.window().note_shot_covariance({4e-4, 4e-4, 0});
    // A variance of 4e-4 is a deviation of 0.02 mm, and the 95 % edge lies about 2.45 deviations
    // out, at 0.049. 9.98 + 0.049 = 10.029 passes the 10.
    station.shoot(9.98);
    // A covariance counts for the next shot only, so it is noted again here. The shot at 9.99 gets
    // none and stays unmarked, although it lies nearer to the 10 than the first.
    station.window().note_shot_covariance({4e-4, 4e-4, 0});
    // Has a covariance but is no line shot: 7.5 + 0.049 = 7.549 stays short of 8.
    station.shoot(7.5);
    station.shoot(9.99);  // no covariance: not known to be a line shot

    const auto& cells = station.view().cells;
    ASSERT_GE(cells.size(), 4u);
    // String number cells sit among the scores, so only Score cells are collected, one flag per
    // shot in firing order.
    std::vector<bool> marked;
    for (const ScoreCell& c : cells) {
        if (c.kind == CellKind::Score) marked.push_back(c.line);
    }
    EXPECT_EQ(marked, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(station.session().all_shots, (std::vector<double>{9, 7, 9}));  // scores unchanged
    station.window().on_key("L");
    EXPECT_EQ(station.prompter.shown,
              (std::vector<std::string>{"Line shots|Line shots: none",
                                        "Line shots|Shot 1: 9, could be 10"}));
}

// The shots score 1, 2, 3, 4, 5, 5, 6, 7, 8, 9 and then 8 three times. Without shot 4 the eleventh
// moves up into the first string, which then sums to 1+2+3+5+5+6+7+8+9+8 = 54. Twelve shots still
// need two string numbers but only one sum.
TEST(GeneralMatchScoreboard, removing_shot_4_of_13_redraws_the_rest_and_the_two_newest) {
    ShootingStation station;
    station.open();
    for (int i = 1; i <= 13; ++i) station.shoot(i <= 10 ? i * 0.9 + 0.5 : 8.5);
    station.prompter.texts.push_back("4");
    station.window().on_key("X");

    const RecordingView& view = station.view();
    EXPECT_EQ(view.count(CellKind::Score), 12);
    EXPECT_EQ(view.count(CellKind::StringNumber), 2);
    EXPECT_EQ(view.count(CellKind::StringSum), 1);
    // Shot 4 (score 4) is gone: the first string now holds shots 1-3, 5-11.
    double sum = 0;
    // Copies the first ten entries of all_shots, which runs oldest first. At least ten shots must
    // be left, or the range would run past the end.
    for (double s : std::vector<double>(station.session().all_shots.begin(),
                                        station.session().all_shots.begin() + 10)) {
        sum += s;
    }
    // This loop would pass if there were no sum cell at all. The count of 1 checked above is what
    // makes sure that one is there.
    for (const auto& cell : view.cells) {
        if (cell.kind == CellKind::StringSum) {
            // The session keeps scores as doubles, but integer scoring shows "54", so the sum is
            // cast before it becomes text.
            EXPECT_EQ(cell.text, std::to_string(static_cast<int>(sum)));
            EXPECT_EQ(cell.row, 0);
        }
    }
    const Session& session = station.session();
    ASSERT_EQ(session.visible_shots.size(), 2u);
    EXPECT_EQ(session.visible_shots[0], session.shots[0]);
    EXPECT_EQ(session.visible_shots[1], session.shots[1]);
    EXPECT_TRUE(view.shown(Element::ShotsRemovedSign));
    EXPECT_EQ(view.text(Element::ShotsRemovedSign), "SHOTS MANUALLY REMOVED");
}

// Covers the kinds of answer: cancelling removes nothing, an empty answer removes the latest shot,
// and a valid number removes that shot. A number beyond the last shot, or text that is no number,
// removes nothing and is quoted back in the status line.
TEST(GeneralMatchScoreboard, remove_dialog_answers) {
    struct Case {
        std::optional<std::string> answer;
        std::size_t scores_left;
        std::string status;
    };
    for (const Case& c :
         {Case{std::nullopt, 3, "Ready"}, Case{"", 2, "Ready"}, Case{"2", 2, "Ready"},
          Case{"7", 3, "No shot 7 to remove"}, Case{"x2", 3, "No shot x2 to remove"}}) {
        SCOPED_TRACE(c.answer.value_or("<cancel>"));
        ShootingStation station;
        station.open();
        for (double x : {5.5, 6.5, 7.5}) station.shoot(x);
        // Set by hand, so a case that expects "Ready" proves that the dialog left the status line
        // alone.
        station.view().status_text = "Ready";
        station.prompter.texts.push_back(c.answer);
        station.window().on_key("X");
        EXPECT_EQ(station.session().all_shots.size(), c.scores_left);
        EXPECT_EQ(station.view().status_text, c.status);
        if (c.answer && c.answer->empty()) {
            EXPECT_EQ(station.session().all_shots, (std::vector<double>{5, 6}));  // latest gone
        }
    }
}

// A miss is still a counted shot: it gets a cell, a timestamp, a place in the counter and a paper
// feed. Only the picture of the face stays as it was. The latest score reads "0.0" even in integer
// scoring, while the cell reads "0".
TEST(GeneralMatchShots, a_miss_shows_zero_adds_a_zero_cell_and_draws_nothing) {
    ShootingStation station;
    station.open();
    station.shoot(7.5);
    // A plain cv::Mat copy shares its pixels, so a mark drawn in place would change both pictures
    // and the comparison below would find no difference. clone() avoids that.
    const cv::Mat before = station.view().face.clone();
    // Drops the writes made by opening and by the first shot, leaving only what the miss sends.
    station.port->clear_writes();
    station.miss();

    const RecordingView& view = station.view();
    EXPECT_EQ(view.text(Element::LatestScore), "0.0");
    EXPECT_EQ(view.cells.back(), (ScoreCell{CellKind::Score, 0, 2, "0"}));
    // NORM_INF is the largest difference of any one value, so 0 means that the two pictures are
    // identical.
    EXPECT_EQ(cv::norm(before, view.face, cv::NORM_INF), 0.0);
    EXPECT_TRUE(view.shown(Element::LateShotSign));
    EXPECT_EQ(view.text(Element::LateShotSign), "Late shot !");
    EXPECT_EQ(view.text(Element::ShotCounter), "2");
    EXPECT_EQ(station.window().timestamps().size(), 2u);
    EXPECT_EQ(port_writes(station), (std::vector<std::string>{"2"}));  // the paper still moves
}

TEST(GeneralMatchShots, a_sighter_is_drawn_but_gets_no_cell) {
    ShootingStation station;
    station.open();
    station.window().on_button(Button::Sighters);
    // The button names what the next press does, not the present state: it reads OFF while
    // sighters are on.
    EXPECT_EQ(station.view().text(Element::SightersButton), "SIGHTERS\nOFF");
    EXPECT_TRUE(station.view().shown(Element::SighterMark));
    // Taken after sighters are switched on and before the shot, so the shot is the only thing that
    // can make the face differ from it.
    const cv::Mat clean = station.view().face.clone();
    station.shoot(8.5);
    EXPECT_TRUE(station.view().cells.empty());
    EXPECT_GT(cv::norm(clean, station.view().face, cv::NORM_INF), 0.0);
    // The score is shown although the shot is not counted.
    EXPECT_EQ(station.view().text(Element::LatestScore), "8");

    station.window().on_button(Button::Sighters);
    EXPECT_EQ(station.view().text(Element::SightersButton), "SIGHTERS\nON");
    EXPECT_FALSE(station.view().shown(Element::SighterMark));
    EXPECT_EQ(cv::norm(clean, station.view().face, cv::NORM_INF), 0.0);  // face cleared
}

TEST(GeneralMatchShots, paper_feeds_after_a_shot_except_in_debug_mode) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ShootingStation station;
        station.main.settings.debug = debug;
        station.open();
        station.port->clear_writes();
        // Must be set before the shot, because the shot is what puts it on the view. 0.456 appears
        // there as 0.46.
        station.window().last_shot_accuracy = 0.456;
        station.shoot(9.5);
        EXPECT_EQ(port_writes(station).size(), debug ? 0u : 1u);
        if (debug) {
            EXPECT_EQ(station.view().text(Element::Accuracy), "dev:0.46");
            EXPECT_TRUE(station.view().shown(Element::DebugModeSign));
        }
    }
}

// A screen 1100 wide is below the 1800 limit, so the window takes all of it, and 1100 falls in the
// range from 1000 to 1199 that gets font 10.
TEST(GeneralMatchOpening, narrow_window_uses_font_10_and_zoom_1_5) {
    ShootingStation station;
    station.screen = {1100, 800};
    general_match& window = station.open();
    EXPECT_EQ(station.view().setup.width, 1100);
    EXPECT_EQ(window.scoreboard_fontsize, 10);
    EXPECT_EQ(window.button_fontsize, 10);
    EXPECT_DOUBLE_EQ(window.zoom, 1.5);
    EXPECT_EQ(station.view().face.cols, 800 - 20);  // the face fills the target area
}

// The window is at most 1800 by 900, and a smaller screen is used in full. The widths test both
// sides of the font steps at 1000, 1200 and 1800. 1599 and 1799 only show that another step lies
// between them.
TEST(GeneralMatchOpening, window_size_and_font_rules) {
    EXPECT_EQ(shooting_window_size({1920, 1080}).width, 1800);
    EXPECT_EQ(shooting_window_size({1920, 1080}).height, 900);
    EXPECT_EQ(shooting_window_size({1366, 700}).width, 1366);
    EXPECT_EQ(shooting_window_size({1366, 700}).height, 700);
    const std::vector<std::pair<int, int>> fonts = {{999, 8},   {1000, 10}, {1199, 10}, {1200, 12},
                                                    {1599, 14}, {1799, 16}, {1800, 18}};
    for (auto [width, size] : fonts) {
        EXPECT_EQ(shooting_font_size(width), size) << width;
    }
}

TEST(GeneralMatchOpening, tells_the_target_and_fills_the_header) {
    ShootingStation station("50m_3positions", false, AppStatus::MATCH_WAIT_SIGHTERS);
    station.main.settings.match_shots = 60;
    station.main.settings.series = "Cup";
    station.main.settings.shooter_name = "Ann";
    station.main.settings.voice = true;
    // Input waiting before the window opens. Opening must discard it, which the check for 0
    // pending bytes below confirms.
    station.port->feed(std::string("junk"));
    general_match& window = station.open();

    const auto writes = port_writes(station);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), "x");
    EXPECT_EQ(station.port->pending_input(), 0u);
    // The 60 match shots are split over three positions: 60 / 3 = 20 each.
    EXPECT_EQ(station.view().text(Element::Event), "Cup (3x20 shots)");
    EXPECT_EQ(station.view().text(Element::ShooterName), "Ann");
    EXPECT_EQ(station.view().text(Element::Date), "14.Mar 2026");
    // The window's own date is formatted differently from the one in the header, so the two texts
    // cannot stand in for each other.
    EXPECT_EQ(window.date(), "14-Mar-2026");
    EXPECT_TRUE(station.view().shown(Element::SighterMark));  // a match starts with sighters
    EXPECT_FALSE(station.view().shown(Element::ResetButton));
    // A match window is registered in practise_window as well, despite the name.
    EXPECT_EQ(station.main.practise_window, &window);
    EXPECT_EQ(station.view().status_text, "Ready");
    EXPECT_EQ(station.view().status_colour, "green");
    EXPECT_EQ(station.speaker.texts, (std::vector<std::string>{"Speech mode enabled"}));
}

// 307.6 s is 5 minutes and 7.6 seconds, and the fraction is dropped, not rounded. 3725 s is 3600 +
// 2 x 60 + 5. No part is padded to two digits.
TEST(GeneralMatchDisplay, time_reads_hours_minutes_seconds_without_zeros) {
    ShootingStation station;
    general_match& window = station.open();
    station.clock.advance(307.6);
    window.update_time();
    EXPECT_EQ(station.view().text(Element::Time), "0:5:7");
    EXPECT_EQ(elapsed_text(3725), "1:2:5");
}

// At zoom 1, ten raster pixels make one of the 170, so (2, 2) falls inside the 100 pixel corner.
// At zoom 2 only the middle 850 pixels remain, from 425 to 1275, and the corner is cut off. At
// zoom 0.5 the raster shrinks to the middle 85 pixels, leaving (2, 2) outside and (85, 85) inside.
TEST(GeneralMatchDisplay, zoom_crops_around_the_centre_and_keeps_a_lower_bound) {
    cv::Mat picture(1700, 1700, CV_8UC3, cv::Scalar(200, 200, 200));
    picture(cv::Rect(0, 0, 100, 100)).setTo(cv::Scalar(255, 0, 0));  // a red corner
    const cv::Mat whole = display_face(picture, 1.0, 170);
    EXPECT_EQ(whole.at<cv::Vec3b>(2, 2), (cv::Vec3b{255, 0, 0}));
    const cv::Mat zoomed = display_face(picture, 2.0, 170);
    EXPECT_EQ(zoomed.at<cv::Vec3b>(2, 2), (cv::Vec3b{200, 200, 200}));
    const cv::Mat wide = display_face(picture, 0.5, 170);  // outside the raster is black
    EXPECT_EQ(wide.at<cv::Vec3b>(2, 2), (cv::Vec3b{0, 0, 0}));
    EXPECT_EQ(wide.at<cv::Vec3b>(85, 85), (cv::Vec3b{200, 200, 200}));

    ShootingStation station;
    general_match& window = station.open();
    // Presses beyond the bound are not stored up: a single ZoomIn afterwards moves to 0.5 at once.
    // This relies on kMinZoom being one step below 0.5.
    for (int i = 0; i < 10; ++i) window.on_button(Button::ZoomOut);
    EXPECT_DOUBLE_EQ(window.zoom, general_match::kMinZoom);
    window.on_button(Button::ZoomIn);
    EXPECT_DOUBLE_EQ(window.zoom, 0.5);
}

TEST(GeneralMatchKeys, random_shot_only_in_debug_mode) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ShootingStation station;
        station.main.settings.debug = debug;
        station.open();
        station.port->clear_writes();
        station.window().on_key("r");
        if (debug) {
            EXPECT_EQ(port_writes(station), (std::vector<std::string>{"r"}));
        } else {
            EXPECT_TRUE(port_writes(station).empty());
            EXPECT_EQ(station.view().status_text, "Random shot only works in debug mode");
        }
    }
}

TEST(GeneralMatchKeys, settings_toggles_messages_and_dialogs) {
    ShootingStation station;
    general_match& window = station.open();
    // Changed after opening, so the key must act on the current setting and not on a value read
    // when the window opened.
    station.main.settings.clear_on_new_string = true;
    window.on_key("a");
    EXPECT_FALSE(station.main.settings.clear_on_new_string);
    EXPECT_EQ(station.view().status_text, "Clear target on new string set to False");

    window.on_key("h");
    ASSERT_EQ(station.prompter.shown.size(), 1u);
    // The help is made from the key table: every key of the window, "D" and "X" among them.
    EXPECT_EQ(station.prompter.shown[0], "Key shortcuts:|" + general_match::key_help());
    // The leading line break makes sure that each key starts its own line of the help.
    for (const char* line : {"\nD: debug mode", "\nX: remove a shot", "\np: print", "\nG: group"}) {
        EXPECT_NE(station.prompter.shown[0].find(line), std::string::npos) << line;
    }

    station.port->clear_writes();
    station.prompter.integers.push_back(180);
    window.on_key("T");
    EXPECT_EQ(station.prompter.asked.back(), "Change detection treshold|New treshold (150-200)");
    ASSERT_EQ(station.port->writes().size(), 1u);
    // The threshold goes out as one raw byte after the 'k', not as digits, so the test compares
    // bytes and not written_text(). The allowed range up to 200 fits in a byte.
    EXPECT_EQ(station.port->writes()[0], (Bytes{'k', 180}));

    ConsoleCapture console;
    window.on_key("c");
    EXPECT_TRUE(console.contains("Calibration can be done only in factory version"));
    EXPECT_TRUE(station.calibration.modes.empty());
    window.on_key("1");
    EXPECT_TRUE(console.contains("can only be used in factory mode"));
    EXPECT_EQ(station.shell.serial_reopens, 0);
}

TEST(GeneralMatchKeys, a_failed_light_write_only_reaches_the_console) {
    ShootingStation station;
    general_match& window = station.open();
    // Armed after open(), because the opening writes to the port itself and would use up the
    // failure.
    station.port->fail_next_write();
    ConsoleCapture console;
    window.on_key("l");
    EXPECT_TRUE(console.contains("write error"));
    EXPECT_FALSE(window.closed());
}

// No shot has been fired, so the key reopens at once. The station keeps the old window in its
// list, which is why first can still be asked whether it is closed.
TEST(GeneralMatchKeys, debug_key_toggles_debug_and_reopens_practice) {
    ShootingStation station;
    general_match& first = station.open();
    first.on_key("D");
    EXPECT_TRUE(station.main.settings.debug);
    ASSERT_EQ(station.windows.size(), 2u);
    EXPECT_TRUE(first.closed());
    EXPECT_EQ(station.views[0]->destroyed, 1);
    EXPECT_EQ(station.main.practise_window, station.windows[1].get());
    EXPECT_EQ(station.main.status.load(), AppStatus::PRACTISE);
    EXPECT_TRUE(station.view().shown(Element::DebugModeSign));
}

TEST(GeneralMatchKeys, new_target_pauses_the_tick_and_restores_the_status) {
    struct Case {
        std::string result, status;
        bool lost_sign_after;
    };
    for (const Case& c : {Case{"success", "NEW target connect success", false},
                          Case{"fail", "NEW target connection NOT succeeded", true}}) {
        SCOPED_TRACE(c.result);
        ShootingStation station;
        general_match& window = station.open();
        // Puts the sign up first, so the success case can show that it is taken down and the
        // failure case that it stays.
        window.on_connection_lost();
        station.shell.new_target_result = c.result;
        window.on_key("n");
        EXPECT_EQ(station.shell.status_during_connect, AppStatus::RECONNECTING);
        EXPECT_EQ(station.main.status.load(), AppStatus::PRACTISE);
        EXPECT_EQ(station.view().status_text, c.status);
        EXPECT_EQ(station.view().shown(Element::ConnectionLost), c.lost_sign_after);
        // One tick is scheduled whether the connection succeeds or fails. Without it the window's
        // periodic work would stay stopped.
        EXPECT_EQ(station.shell.ticks_scheduled, 1);
    }
}

TEST(GeneralMatchKeys, window_closed_during_new_target_connection_stays_closed) {
    ShootingStation station;
    general_match& window = station.open();
    // Starts at a value the view cannot report, so the check for 0 below also fails if the
    // callback never ran.
    int destroyed_during_connection = -1;
    // Runs inside on_key("n"), so the window is closed while its own key handler is still on the
    // stack. Destroying the view there would leave that handler working with a view that is gone.
    station.shell.during_connect = [&] {
        window.on_closing();
        destroyed_during_connection = station.view().destroyed;
    };
    window.on_key("n");
    // The view goes only once the key handler that was paused has returned.
    EXPECT_EQ(destroyed_during_connection, 0);
    EXPECT_EQ(station.view().hidden, 1);  // but leaves the screen at once
    EXPECT_EQ(station.view().destroyed, 1);
    // The handler must not put back the PRACTISE status it found at the start, since the window
    // has been closed in the meantime.
    EXPECT_EQ(station.main.status.load(), AppStatus::MAIN);
    EXPECT_EQ(station.shell.ticks_scheduled, 1);  // the tick chain must start again
    EXPECT_EQ(station.main.practise_window, nullptr);
}

TEST(GeneralMatchClosing, quit_close_and_reset) {
    {
        ShootingStation station;
        station.main.settings.bullet_test_mode = true;
        general_match& window = station.open();
        window.on_button(Button::Quit);
        EXPECT_FALSE(station.main.settings.bullet_test_mode);
        EXPECT_EQ(station.main.status.load(), AppStatus::MAIN);
        EXPECT_EQ(station.main.practise_window, nullptr);
        EXPECT_EQ(station.view().destroyed, 1);
        EXPECT_EQ(station.shell.main_shown, 1);
        // A shot handed over after closing reaches neither the session nor the view.
        const int faces = station.view().faces_shown;
        // The count is read just before this shot, so any redraw it caused would show up.
        station.shoot(9.5);
        EXPECT_TRUE(station.session().all_shots.empty());
        EXPECT_EQ(station.view().faces_shown, faces);
    }
    {
        ShootingStation station;
        station.main.settings.bullet_test_mode = true;
        station.open().close();
        // Unlike the Quit button, close() leaves bullet test mode as it is. Both lead back to the
        // MAIN status.
        EXPECT_TRUE(station.main.settings.bullet_test_mode);
        EXPECT_EQ(station.main.status.load(), AppStatus::MAIN);
    }
    {
        ShootingStation station;
        general_match& first = station.open();
        SessionParent& next = first.reset();
        // Converting a window pointer to a base type can change its address, so both sides are
        // compared as SessionParent pointers.
        EXPECT_EQ(&next, static_cast<SessionParent*>(station.windows[1].get()));
        // A reset goes straight from one window to the next, without bringing up the main window
        // in between.
        EXPECT_EQ(station.shell.main_shown, 0);
        EXPECT_EQ(station.main.status.load(), AppStatus::PRACTISE);
    }
}

TEST(GeneralMatchSigns, shooter_messages_stack_and_connection_sign) {
    ShootingStation station;
    general_match& window = station.open();
    window.shooter_message("STOP");
    window.shooter_message("WAIT");
    // Takes away only the newest message, so the one beneath comes back. The sign disappears when
    // the last message is removed.
    window.remove_shooter_message();
    EXPECT_EQ(station.view().text(Element::ShooterMessage), "STOP");
    EXPECT_TRUE(station.view().shown(Element::ShooterMessage));
    window.remove_shooter_message();
    EXPECT_FALSE(station.view().shown(Element::ShooterMessage));

    // Set after opening: the warning takes the number of shots from the settings at the moment it
    // is shown.
    station.main.settings.match_shots = 40;
    window.shots_full_warning();
    EXPECT_EQ(station.view().text(Element::ShotsDoneSign), "40 SHOTS DONE !");
    window.on_connection_lost();
    EXPECT_EQ(station.view().text(Element::ConnectionLost), "Connection lost");
    EXPECT_TRUE(station.view().shown(Element::ConnectionLost));
    window.on_connection_restored();
    EXPECT_FALSE(station.view().shown(Element::ConnectionLost));
}

}  // namespace
}  // namespace halvik::testing
