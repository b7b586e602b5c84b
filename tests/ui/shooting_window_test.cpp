/*
 * Drives the shooting window through real Qt widgets and checks what a shooter would see: texts,
 * shot cells, colours, sizes, stacking order and the effect of keys. Each test builds a UiStation,
 * changes settings and status on it first, then opens the window and feeds shots to the logic
 * behind it. Port, prompter, speaker, uploader and clock are fakes, and the tests read what they
 * recorded. Nothing ticks by itself, so a test advances the clock and calls update_time() before
 * it reads a time. The station must outlive the window opened on it, which is why several tests
 * close the window and then deliver its posted deletion themselves.
 */
#include "ui/shooting_window.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/main_window.h"
#include "match/window_phases.h"
#include "session/general_match_fakes.h"
#include "support/console_capture.h"
#include "ui/qt_app.h"

namespace halvik::testing {
namespace {

// Stands in for the rest of the program around the window. Only the return to the main window is
// counted; a request for a tick is dropped, so the shown time changes only when a test calls
// update_time().
class NoShell : public StationShell {
  public:
    void show_main_window() override { ++main_shown; }
    void reopen_practise() override {}
    std::string connect_new_target() override { return "fail"; }
    void reopen_serial() override {}
    void schedule_tick() override {}
    int main_shown = 0;
};

// A practice station made of fakes, with a shooter, a club and a connected target already set. The
// constructor's values are defaults: a test that needs another status or setting changes it before
// it opens the window.
struct UiStation {
    UiStation() : main(Settings_data(data.data_dir())), port(std::make_shared<FakeSerialPort>()) {
        // Qt needs its application object before the first widget is made, and every test builds
        // its station before its window.
        ensure_qapplication();
        main.discipline = "airrifle";
        main.decimals = true;
        main.target.fw_version = 10;
        main.status = AppStatus::PRACTISE;
        main.target.attach(port);
        main.target.connection_status = true;
        main.settings.shooter_name = "Anna Example";
        main.settings.club_name = "Lakeside Rifle Club";
        // Plain pointers to members of this same object, valid as long as the station lives.
        services.speaker = &speaker;
        services.uploader = &uploader;
        prompter.choices.otherwise = 0;  // a choice unscripted: the first answer
    }
    ShootingContext context() { return {main, clock, prompter, shell, services}; }
    // As the station's windows open it: with the match part of the station.
    ShootingWindow* open_window() {
        // The two tests that do not need the match part call open_shooting_view() themselves with
        // {} in place of this factory.
        return open_shooting_view(context(), match_window_part_factory());
    }
    // Plays one shot as the target would deliver it. The target number and the coordinates must be
    // in place before on_Shot() runs, because the handler takes no arguments and works on what the
    // logic already holds.
    void shoot(general_match& logic, double x, double y) {
        logic.append_target_number(1);
        logic.add_shot(x, y);
        logic.on_Shot();
    }

    // Must stay declared before main: members are built in this order, and main reads its settings
    // from this directory. Being first, it is also destroyed last.
    TempDataDir data;
    MainWindow main;
    std::shared_ptr<FakeSerialPort> port;
    // Starts at a fixed instant and moves only through advance(), so the tests can expect exact
    // time texts.
    VirtualClock clock{ShootingStation::kNoonOf14March2026};
    ScriptedPrompter prompter;
    RecordingSpeaker speaker;
    RecordingUploader uploader;
    SessionServices services;
    NoShell shell;
};

// Reads an element whether it is a label or a button. Anything else, a null element included,
// gives an empty string, because qobject_cast turns null into null; an empty result therefore does
// not prove that the element exists.
QString text_of(ShootingWindow& window, Element element) {
    if (auto* label = qobject_cast<QLabel*>(window.element(element))) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(window.element(element))) return button->text();
    return {};
}

TEST(ShootingWindowUi, shows_a_shot_and_routes_keys_and_buttons_to_the_logic) {
    UiStation station;
    // QPointer turns null when the window is destroyed, which is how the end of the test can tell
    // that it is really gone.
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    EXPECT_EQ(station.main.practise_window, &logic);
    EXPECT_EQ(window->windowTitle(), "Match - AIRRIFLE");
    EXPECT_EQ(window->status_label()->text(), "Ready");
    EXPECT_EQ(text_of(*window, Element::ShooterName), "Anna Example");
    ASSERT_FALSE(window->face_label()->pixmap().isNull());
    // The width of the target picture follows the height of the window, less 20 pixels: a window
    // 600 high would give a picture 580 wide.
    EXPECT_EQ(window->face_label()->pixmap().width(), window->height() - 20);

    station.shoot(logic, 3.0, -2.0);
    EXPECT_EQ(text_of(*window, Element::LatestScore),
              QString::fromStdString(logic.session().last_shot_text()));
    EXPECT_FALSE(text_of(*window, Element::LatestScore).isEmpty());
    ASSERT_EQ(window->cells().size(), 2u);  // the score and the string number "1:"
    EXPECT_EQ(window->cells()[0]->text(), text_of(*window, Element::LatestScore));
    EXPECT_EQ(window->cells()[1]->text(), "1:");
    EXPECT_EQ(text_of(*window, Element::ShotCounter), "1");

    // QTest sends Key_A without Shift as a lower-case "a". The case matters, since the key table
    // has separate bindings such as "s" and "S".
    QTest::keyClick(window, Qt::Key_A);  // "a": clear target on new string toggled
    EXPECT_FALSE(station.main.settings.clear_on_new_string);
    EXPECT_EQ(window->status_label()->text(), "Clear target on new string set to False");

    auto* quit = qobject_cast<QPushButton*>(window->element(Element::QuitButton));
    ASSERT_NE(quit, nullptr);
    quit->click();  // the signal path; on the small offscreen screen the column is narrow
    EXPECT_EQ(station.main.status.load(), AppStatus::MAIN);
    // The station lets go of the logic as part of quitting, while the window object itself still
    // waits for its deletion.
    EXPECT_EQ(station.main.practise_window, nullptr);
    EXPECT_EQ(station.shell.main_shown, 1);
    // No event loop runs here, and deleteLater() only posts an event, so the deletion has to be
    // delivered by hand. The null receiver means the posted deletions of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// The fraction of pixels of an image darker than 80 and lighter than 180 in every channel.
std::pair<double, double> dark_and_light(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int dark = 0, light = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            // The brightest channel decides for dark and the dimmest for light, so one strong
            // colour channel is enough to keep a pixel out of the dark count.
            dark += std::max({c.red(), c.green(), c.blue()}) < 80;
            light += std::min({c.red(), c.green(), c.blue()}) > 180;
        }
    }
    // At least 1, so an empty picture gives {0, 0} instead of a division by zero. Being a double,
    // it also keeps the fractions: 50 of 200 pixels is 0.25.
    const double all = std::max(1, rgb.width() * rgb.height());
    return {dark / all, light / all};
}

// Zoomed in, the latest score sits over the black aiming mark: its box keeps dark digits on a
// light ground. The direction beside it is the hour the speech gives.
TEST(ShootingWindowUi, the_latest_score_and_its_direction_read_over_the_aiming_mark) {
    UiStation station;
    station.main.settings.voice = true;
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    // Enlarges the aiming mark until it fills the place where the score label lies; the check of
    // the bare picture below confirms this before the box is judged.
    for (int i = 0; i < 4; ++i) logic.zoom_in();
    station.shoot(logic, 3.0, 1.73);  // 30 degrees above the right: 2 o'clock
    // The angle is atan(1.73 / 3.0), about 29.97 degrees. An hour on the dial is 30 degrees and
    // the right is 3 o'clock, so going up by that much leads back one hour to 2.
    EXPECT_EQ(text_of(*window, Element::ShotDirection), "at 2 o'clock");
    ASSERT_FALSE(station.speaker.texts.empty());
    EXPECT_NE(station.speaker.texts.back().find("at2oclock"), std::string::npos)
        << station.speaker.texts.back();

    QWidget* score = window->element(Element::LatestScore);
    ASSERT_TRUE(score->isVisible());
    const QImage face = window->face_label()->pixmap().toImage();
    // The pixmap holds only the drawn target, without the labels on top, so this looks at the
    // ground beneath the score. The label's geometry is relative to the face label, which lets it
    // serve as a rectangle in the picture.
    EXPECT_GT(dark_and_light(face.copy(score->geometry())).first, 0.9);  // under it: black
    // As the shooter sees it: the window drawn whole, where the score lies.
    const QRect on_screen(score->mapTo(window.data(), QPoint(0, 0)), score->size());
    const auto [dark, light] = dark_and_light(window->grab(on_screen).toImage());
    // Both limits are needed together: without the box the light share would fall to almost
    // nothing, and with a box but no digits the dark share would.
    EXPECT_GT(light, 0.5);  // the box
    EXPECT_GT(dark, 0.03);  // the digits
    window->close();
}

// A long practice must not keep a label per shot: the board holds its newest twelve rows,
// while the session and the logic's cell lists keep every shot.
TEST(ShootingWindowUi, a_long_practice_keeps_the_labels_of_the_newest_twelve_rows_only) {
    UiStation station;
    station.main.settings.clear_on_new_string = true;
    QPointer<ShootingWindow> window = open_shooting_view(station.context(), {});
    general_match& logic = window->logic();
    // Ten shots make a string, so 150 shots fill 15 rows, three more than the board keeps. The x
    // values run from 0.0 to 3.9 and then start again.
    for (int i = 0; i < 150; ++i) station.shoot(logic, 0.1 * (i % 40), -1.0);

    EXPECT_EQ(logic.score_labels().size(), 150u);
    EXPECT_EQ(logic.series_labels().size(), 15u);
    ASSERT_EQ(window->cells().size(), 12u * 12u);  // rows 3 to 14: ten scores, number, sum
    std::set<int> rows;
    for (QLabel* cell : window->cells()) {
        auto* grid = qobject_cast<QGridLayout*>(cell->parentWidget()->layout());
        ASSERT_NE(grid, nullptr);
        int row = -1, column = -1, rows_spanned = 0, columns_spanned = 0;
        grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows_spanned, &columns_spanned);
        // A set, because the twelve cells of one row all report the same row. First row 3, last
        // row 14 and twelve different rows together prove that no row between them is empty.
        rows.insert(row);
    }
    EXPECT_EQ(*rows.begin(), 3);
    EXPECT_EQ(*rows.rbegin(), 14);
    EXPECT_EQ(rows.size(), 12u);
    // Of strings 1 to 15 the newest twelve are 4 to 15, so "4:" is the oldest number still on the
    // board and "3:" the last one dropped.
    EXPECT_TRUE(std::any_of(window->cells().begin(), window->cells().end(),
                            [](QLabel* cell) { return cell->text() == "4:"; }));
    EXPECT_FALSE(std::any_of(window->cells().begin(), window->cells().end(),
                             [](QLabel* cell) { return cell->text() == "3:"; }));
    // Deleted directly, while the station it was opened on is still alive.
    delete window;
}

TEST(ShootingWindowUi, closing_by_the_frame_runs_the_closing_handler) {
    UiStation station;
    // Switched on only as a trace: the closing handler is expected to switch it off again, which
    // shows that it ran.
    station.main.settings.bullet_test_mode = true;
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    // close() sends the same close event as the button in the window frame, so it takes the path
    // of a user closing the window.
    window->close();
    EXPECT_FALSE(station.main.settings.bullet_test_mode);
    EXPECT_EQ(station.main.status.load(), AppStatus::MAIN);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(ShootingWindowUi, closing_by_the_frame_with_shots_asks_and_cancel_keeps_the_window) {
    UiStation station;
    QPointer<ShootingWindow> window = open_shooting_view(station.context(), {});
    window->show();
    station.shoot(window->logic(), 10.2, -1);
    station.prompter.choices = {2};  // cancel
    // close() returns false when the window refuses its close event, which is what the cancel
    // answer must lead to.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->logic().closed());
    // The prompter records title, text and answers joined by bars. Answers count from 0, so 0
    // keeps the shot, 1 clears it and 2 cancels.
    EXPECT_EQ(station.prompter.asked.back(),
              "Quit|Quit:|keep 1 shot for next time|clear them|cancel");
    station.prompter.choices = {1};  // clear them
    EXPECT_TRUE(window->close());
    // Must be read before the posted deletion is delivered, since logic() needs a living window.
    EXPECT_TRUE(window->logic().closed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Row and column of an element in the grid of the control area.
std::pair<int, int> grid_place(ShootingWindow& window, Element element) {
    // The element must exist and have a parent widget. One that lies in no grid gives {-1, -1},
    // which matches no expected place.
    QWidget* widget = window.element(element);
    auto* grid = qobject_cast<QGridLayout*>(widget->parentWidget()->layout());
    if (!grid || grid->indexOf(widget) < 0) return {-1, -1};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
    return {row, column};
}

TEST(ShootingWindowUi, control_buttons_stand_left_to_right_in_one_row) {
    UiStation station;
    QPointer<ShootingWindow> window = station.open_window();
    // Reset and add shot are both expected in column 1, so they share one cell of the grid; five
    // buttons take up four columns.
    const std::vector<std::pair<Element, int>> columns = {
        {Element::QuitButton, 0},   {Element::ResetButton, 1},          {Element::AddShotButton, 1},
        {Element::ReportButton, 2}, {Element::ShooterCommandButton, 3},
    };
    for (auto [element, column] : columns) {
        EXPECT_EQ(grid_place(*window, element), std::make_pair(0, column))
            << static_cast<int>(element);
    }
    // Ends the session through the logic instead of the window frame. Delivering the deletion
    // afterwards removes the window before the station goes out of scope.
    window->logic().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ShootingWindowUi, signs_and_big_phase_elements_are_their_characters_wide) {
    UiStation station;
    station.main.settings.timer = true;
    QPointer<ShootingWindow> window = station.open_window();
    // The numbers are widths in characters, not pixels.
    const std::vector<std::pair<Element, int>> widths = {
        {Element::LateShotSign, 20},     {Element::ShotsDoneSign, 20},
        {Element::ShotsRemovedSign, 25}, {Element::DebugModeSign, 25},
        {Element::ShooterMessage, 25},   {Element::MatchEndedSign, 20},
        {Element::CommandSign, 20},      {Element::StartSightersButton, 20},
        {Element::StartMatchButton, 20}, {Element::Countdown, 3},
    };
    general_match& logic = window->logic();
    for (auto [element, chars] : widths) {
        QWidget* widget = window->element(element);
        ASSERT_NE(widget, nullptr) << static_cast<int>(element);
        // Measured in the element's own font, so the check holds for any font size: with a zero 10
        // pixels wide, 20 characters ask for 200 pixels.
        const int wanted = chars * widget->fontMetrics().horizontalAdvance('0');
        // A sign as wide as the target picture would be cut to fit, and the comparison below would
        // then say nothing about its characters.
        ASSERT_LT(wanted, window->face_label()->width());  // not capped on this screen
        logic.set_text(element, "1");  // placed for a short text, it keeps its width
        EXPECT_GE(widget->width(), wanted) << static_cast<int>(element);
    }
    auto* start = window->element(Element::TimerStartButton);
    // Room for three lines of text: with a line spacing of 15 pixels the button must be at least
    // 45 high.
    EXPECT_GE(start->minimumHeight(), 3 * start->fontMetrics().lineSpacing());
    window->logic().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A late shot's sign stays for the whole window; on a full-size window it reaches under the
// latest score and the shot counter, which must stay readable on top of it. The small test
// screen keeps them apart, so the sign is laid over each of them in turn.
TEST(ShootingWindowUi, a_sign_at_the_top_never_hides_the_latest_score_or_the_shot_counter) {
    UiStation station;
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    // A valid shot first, so that the score and the counter have something to show before the late
    // one arrives.
    station.shoot(logic, 3.0, -2.0);
    logic.add_miss();
    // The mark for lateness goes between storing the miss and handling it, so that on_Miss() finds
    // both.
    logic.late_shot();
    logic.on_Miss();
    QWidget* sign = window->element(Element::LateShotSign);
    ASSERT_TRUE(sign->isVisible());
    for (Element shown : {Element::LatestScore, Element::ShotCounter}) {
        QWidget* widget = window->element(shown);
        ASSERT_TRUE(widget->isVisible()) << static_cast<int>(shown);
        // Centres the sign on the element: with the centre at (100, 40) and a sign of 200 by 30,
        // its corner goes to (0, 25). The sign and the element share the face label as parent, so
        // their coordinates agree.
        sign->move(widget->geometry().center() - QPoint(sign->width() / 2, sign->height() / 2));
        // childAt() returns the topmost visible child at a point, so it would give the sign if
        // that were stacked above the element.
        EXPECT_EQ(window->face_label()->childAt(widget->geometry().center()), widget)
            << static_cast<int>(shown);
    }
    window->logic().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With HALVIK_SHOOTING_SCREENSHOT naming a PNG file, the window with a few shots is saved there
// (run under Xvfb for the user guide's picture).
TEST(ShootingWindowUi, a_few_shots_on_screen) {
    UiStation station;
    station.main.settings.timer = true;
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    const std::vector<std::array<double, 2>> shots = {{1.2, 0.8}, {-2.5, 1.9},  {0.4, -3.1},
                                                      {3.8, 2.2}, {-0.9, -1.4}, {2.1, -0.3}};
    for (const auto& shot : shots) station.shoot(logic, shot[0], shot[1]);
    station.clock.advance(185);
    logic.update_time();
    // Six scores and the number of the one string they belong to. The sum adds no cell yet,
    // because the string is not full.
    EXPECT_EQ(window->cells().size(), shots.size() + 1);
    // 185 seconds are 3 minutes and 5 seconds; the parts are not padded with zeros.
    EXPECT_EQ(text_of(*window, Element::Time), "0:3:5");
    EXPECT_EQ(text_of(*window, Element::ShotCounter), "6");
    if (const char* path = std::getenv("HALVIK_SHOOTING_SCREENSHOT")) {
        // Gives the window system time to show and paint the window. This runs only when a picture
        // is asked for, so a normal run does not wait.
        QTest::qWait(200);
        const QPixmap picture = window->grab().scaledToWidth(900, Qt::SmoothTransformation);
        EXPECT_TRUE(picture.save(QString::fromUtf8(path), "PNG"));
    }
    window->logic().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(ShootingWindowUi, a_standalone_match_shows_the_time_left_red_in_the_last_minute) {
    UiStation station;
    // Set before opening, so that the window starts in the waiting phase of a match instead of in
    // practice.
    station.main.status = AppStatus::MATCH_WAIT_SIGHTERS;
    station.main.settings.match_time = 60;
    station.main.settings.match_discipline = "airrifle";
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    EXPECT_EQ(window->windowTitle(), "Match - AIRRIFLE");
    EXPECT_EQ(text_of(*window, Element::Discipline), "AIRRIFLE");
    // The phases have to be passed in this order, since the match starts only after the sighters
    // were opened and ended.
    logic.on_button(Button::StartSighters);
    logic.on_button(Button::EndSighters);
    logic.on_button(Button::StartMatch);
    ASSERT_EQ(station.main.status.load(), AppStatus::MATCH);

    logic.update_time();
    EXPECT_EQ(text_of(*window, Element::TimeTitle), "TIME LEFT");
    EXPECT_EQ(text_of(*window, Element::Time), "0:1:0");  // the one format: time left
    // A full 60 seconds left is not yet red, so this checks the upper edge of the last minute; the
    // 30 seconds further down lie well inside it.
    EXPECT_FALSE(window->element(Element::Time)->styleSheet().contains("red"));
    station.clock.advance(30);
    logic.update_time();
    EXPECT_EQ(text_of(*window, Element::Time), "0:0:30");
    EXPECT_TRUE(window->element(Element::Time)->styleSheet().contains("red"));  // last minute
    window->close();
}

// Practice and the range master's match (whose match time is a placeholder) show the time
// used, in the same format as the time left.
TEST(ShootingWindowUi, practice_and_a_remote_match_keep_the_running_time) {
    for (const AppStatus status : {AppStatus::PRACTISE, AppStatus::IP_MATCH}) {
        SCOPED_TRACE(to_string(status));
        // A new station for each status, so the clock and the settings of the first pass do not
        // reach the second.
        UiStation station;
        if (status == AppStatus::IP_MATCH) {
            station.main.status = AppStatus::IP_MATCH_WAIT_SIGHTERS;
            // If the time left were shown by mistake, 6000 - 75 = 5925 seconds would read
            // "1:38:45", which cannot be confused with the 75 seconds used.
            station.main.settings.match_time = 6000;
        }
        QPointer<ShootingWindow> window = station.open_window();
        window->show();
        // The status is set directly, without going through the phases, because only the choice of
        // the time display matters here.
        station.main.status = status;
        station.clock.advance(75);
        window->logic().update_time();
        EXPECT_EQ(text_of(*window, Element::TimeTitle), "TIME");
        EXPECT_EQ(text_of(*window, Element::Time), "0:1:15");
        EXPECT_TRUE(window->element(Element::TimeTitle)->isVisible());
        window->close();
    }
}

// Every key of the help list, pressed once on the window, shows its effect; a key that is not
// in the list does nothing.
TEST(ShootingWindowUi, every_key_of_the_help_list_does_what_it_says) {
    UiStation station;
    ConsoleCapture console;
    station.main.settings.voice = true;
    station.services.prompter = &station.prompter;
    QPointer<ShootingWindow> window = station.open_window();
    window->show();
    general_match& logic = window->logic();
    // Gives the keys something to work on: shots to clear, to replay and to follow.
    for (double x : {1.0, -2.0, 3.0}) station.shoot(logic, x, 0.5);
    FakeSerialPort& port = *station.port;

    // A snapshot of everything a key may leave behind. The counts come from records that grow, so
    // "more than before" means that the key caused something; status and zoom are compared by
    // value.
    struct Watch {
        std::size_t messages, questions, writes, console_lines, spoken, files;
        QString status;
        double zoom;
    };
    auto watch = [&] {
        return Watch{station.prompter.shown.size(),  station.prompter.asked.size(),
                     port.written_text().size(),     console.lines().size(),
                     station.speaker.texts.size(),   station.prompter.file_dialogs.size(),
                     window->status_label()->text(), logic.zoom};
    };
    // Presses a key by its name in the key table. Named keys need their key codes, because
    // keyClicks() would type "Left" as four letters, among them "L" and "f", which are bindings of
    // their own. Single characters are typed as they are, which keeps their case.
    auto press = [&](const std::string& key) {
        if (key == "space")
            QTest::keyClick(window, Qt::Key_Space);
        else if (key == "Left")
            QTest::keyClick(window, Qt::Key_Left);
        else if (key == "Right")
            QTest::keyClick(window, Qt::Key_Right);
        else if (key == "Home")
            QTest::keyClick(window, Qt::Key_Home);
        else if (key == "End")
            QTest::keyClick(window, Qt::Key_End);
        else
            QTest::keyClicks(window, QString::fromStdString(key));
    };

    // A key that is not in the list: nothing at all.
    const Watch quiet = watch();
    press("q");
    const Watch after_q = watch();
    EXPECT_EQ(after_q.messages, quiet.messages);
    EXPECT_EQ(after_q.questions, quiet.questions);
    EXPECT_EQ(after_q.writes, quiet.writes);
    EXPECT_EQ(after_q.status, quiet.status);
    EXPECT_EQ(after_q.zoom, quiet.zoom);

    std::set<std::string> checked;
    // Goes through the program's own table, so a new binding fails this test until it gets a check
    // below. State carries over from key to key, so the order of the table matters: a replay key
    // must move away from where the one before it stopped.
    for (const general_match::KeyBinding& binding : general_match::key_table()) {
        const std::string key(binding.key);
        if (key == "D") continue;  // last: it reopens the window
        SCOPED_TRACE(key);
        const Watch before = watch();
        const auto replay_before = logic.replay_position();
        const bool panel_before = logic.statistics_shown();
        const bool sighters_before = logic.sighters_view();
        const bool follow_before = logic.follow_zoom();
        const std::size_t visible_before = logic.session().visible_shots.size();
        const bool clear_before = station.main.settings.clear_on_new_string;
        press(key);
        const Watch now = watch();
        // Stays false for a key without a check below, so such a key fails instead of passing
        // unnoticed.
        bool effect = false;
        if (key == "h") effect = now.messages > before.messages;
        if (key == "L") effect = now.messages > before.messages;
        // An empty board alone proves nothing; there must have been shots on it before the key was
        // pressed.
        if (key == "b") effect = visible_before > 0 && logic.session().visible_shots.empty();
        if (key == "r" || key == "n") effect = now.status != before.status;
        if (key == "a") effect = station.main.settings.clear_on_new_string != clear_before;
        if (key == "s" || key == "p") effect = now.files > before.files;
        if (key == "X" || key == "T") effect = now.questions > before.questions;
        if (key == "f" || key == "l") effect = now.writes > before.writes;
        if (key == "space") effect = now.spoken > before.spoken;
        if (key == "G")
            effect = logic.statistics_shown() != panel_before &&
                     window->element(Element::StatisticsPanel)->isVisible();
        if (key == "S") effect = logic.sighters_view() != sighters_before;
        if (key == "Left" || key == "Right" || key == "Home" || key == "End") {
            effect = logic.replay_position() != replay_before;
        }
        if (key == "+") effect = now.zoom > before.zoom;
        if (key == "-") effect = now.zoom < before.zoom;
        if (key == "Z") effect = logic.follow_zoom() != follow_before && logic.followed_square();
        if (key == "1" || key == "2" || key == "c" || key == "C") {
            effect = now.console_lines > before.console_lines;  // outside factory mode: told why
        }
        EXPECT_TRUE(effect);
        checked.insert(key);
    }
    // The one added is "D", skipped in the loop. A key listed twice would also fail here, because
    // the set holds it once while the table counts it twice.
    EXPECT_EQ(checked.size() + 1, general_match::key_table().size());  // no key left unchecked
    const bool debug_before = station.main.settings.debug;
    press("D");
    // Read from the station, not through logic: the reference was taken from the window that this
    // key replaces.
    EXPECT_NE(station.main.settings.debug, debug_before);
}

}  // namespace
}  // namespace halvik::testing
