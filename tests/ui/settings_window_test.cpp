// The settings window: light rules, fields taken over on closing, the printer calibration, the
// check boxes and the maintenance buttons, on the offscreen platform.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "match/match_log.h"
#include "range_link/range_link.h"
#include "target_link/calibration_file.h"
#include "ui/diagnostic_window.h"
#include "ui/settings_window.h"
#include "ui/station_fixture.h"

namespace halvik::testing {
namespace {

// A file that cannot be opened gives an empty list, not an error, so callers check the size or use
// at() before relying on a line. The newline at the end of the file adds no empty entry.
std::vector<std::string> file_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test begins with a started station, and settings points into the data of its main window,
// so a change made through the pointer is seen by the station at once. The window is built on the
// inherited station and, as a member of this class, is destroyed before it.
class SettingsWindowTest : public StationOn<RecordingStationWindows> {
  protected:
    SettingsWindowTest() : StationOn(windows) {
        make_station().start_window();
        settings = &station->mainwindow().settings;
    }
    // Calling this again replaces the earlier window, so the fields are filled afresh from the
    // settings.
    Settings& open() {
        window = std::make_unique<Settings>(*station);
        window->show();
        return *window;
    }
    // A missing button ends only this helper, not the test that called it.
    void click(const QString& text) {
        QPushButton* b = window->button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        b->click();
    }
    QString display() const { return window->light_display()->text(); }

    RecordingStationWindows windows;
    Settings_data* settings = nullptr;
    std::unique_ptr<Settings> window;
};

TEST_F(SettingsWindowTest, light_buttons_step_by_ten_and_stop_at_the_ends) {
    auto port = connect_port(*station);
    // Less than one step below the top: 250 + 10 would be 260, so the press has to stop at 255.
    settings->brightness = 250;
    open();
    click("LIGHT +");
    EXPECT_EQ(settings->brightness, 255);
    EXPECT_EQ(display(), "100");
    click("LIGHT +");
    EXPECT_EQ(settings->brightness, 255);
    // One light command per change; the unchanged press sends nothing.
    EXPECT_EQ(port->writes(), (std::vector<Bytes>{{'b', 255}}));

    // Changed behind the open window's back; the next press must start from this value and not
    // from one the window remembered. 5 - 10 stops at 0.
    settings->brightness = 5;
    click("LIGHT -");
    EXPECT_EQ(settings->brightness, 0);
    EXPECT_EQ(display(), "0");
    click("LIGHT -");
    EXPECT_EQ(settings->brightness, 0);
    settings->brightness = 130;
    click("LIGHT -");
    EXPECT_EQ(settings->brightness, 120);
    EXPECT_EQ(display(), "47");  // 120 / 255 x 100 = 47.06
    EXPECT_EQ(port->writes().back(), (Bytes{'b', 120}));
}

TEST_F(SettingsWindowTest, without_a_port_the_light_changes_only_the_setting) {
    settings->brightness = 120;
    open();
    EXPECT_EQ(display(), "47");
    click("LIGHT +");
    EXPECT_EQ(settings->brightness, 130);
    // 130 / 255 x 100 = 50.98, so the display cuts the fraction off and does not round to 51.
    EXPECT_EQ(display(), "50");
}

TEST_F(SettingsWindowTest, closing_takes_the_fields_over_and_saves_them) {
    open();
    EXPECT_EQ(window->field(Settings::NAME)->text().toStdString(), settings->shooter_name);
    EXPECT_EQ(window->field(Settings::SCALE)->text(), "100");
    window->field(Settings::NAME)->setText("Anna Sharp");
    window->field(Settings::LANE)->setText("7");
    window->field(Settings::SCALE)->setText("50");
    window->field(Settings::BAND_MOVE)->setText("4");
    window->field(Settings::THRESHOLD)->setText("180");
    click("CLOSE");
    EXPECT_EQ(settings->shooter_name, "Anna Sharp");
    EXPECT_EQ(settings->lane, 7);
    EXPECT_EQ(settings->scale, 50.0);
    // The band move field is stored in the air pistol's setting, the discipline whose value the
    // window edits here.
    EXPECT_EQ(settings->band_move_airpistol, 4);
    EXPECT_EQ(settings->sensitivity, 180);
    EXPECT_FALSE(window->isVisible());
    // Closing brings the main window back through the station's windows, after the fields have
    // been accepted.
    EXPECT_EQ(windows.events.back(), "show");
    EXPECT_EQ(station->mainwindow().status, AppStatus::MAIN);
    const auto lines = file_lines(settings->settings_file());
    // Stops the test here if the file is too short, since the index below needs 14 lines.
    ASSERT_GE(lines.size(), 14U);
    EXPECT_EQ(lines[13], "50.0");  // line 14
}

// The default is written without a decimal point. Closing parses the field into a number and saves
// that, so the same distance comes back as "100.0" both in the file and in the next window.
TEST_F(SettingsWindowTest, an_untouched_default_distance_is_saved_as_a_number_on_closing) {
    ASSERT_EQ(file_lines(settings->settings_file()).at(13), "100");  // the fresh defaults
    open();
    EXPECT_EQ(window->field(Settings::SCALE)->text(), "100");
    click("CLOSE");
    EXPECT_EQ(settings->scale, 100.0);
    EXPECT_EQ(file_lines(settings->settings_file()).at(13), "100.0");
    open();
    EXPECT_EQ(window->field(Settings::SCALE)->text(), "100.0");
}

TEST_F(SettingsWindowTest, a_field_that_does_not_parse_keeps_the_window_open_and_says_which) {
    // Taken before the first case, so each round is compared with the file as it was before any
    // refused close.
    const auto before = file_lines(settings->settings_file());
    struct Case {
        Settings::Field field;
        const char* text;
        const char* named;
    };
    // Besides text that is no number, the cases hold numbers that are refused for their value:
    // lane 0, a scale of 1e300 or 0.5, and a band move of 12 above its limit of 9. The threshold
    // 2.5 lies within 0 to 255 but is not a whole number.
    const std::vector<Case> cases = {{Settings::LANE, "abc", "LANE #:"},
                                     {Settings::LANE, "0", "LANE #:"},
                                     {Settings::SCALE, "fifty", "Shooting dist (%)"},
                                     {Settings::SCALE, "1e300", "Shooting dist (%)"},
                                     {Settings::SCALE, "0.5", "Shooting dist (%)"},
                                     {Settings::BAND_MOVE, "12", "Band move value 0-9"},
                                     {Settings::THRESHOLD, "2.5", "Detection treshold 0-255"}};
    for (const Case& c : cases) {
        open();
        window->field(Settings::NAME)->setText("Taken Over");
        window->field(c.field)->setText(c.text);
        // The prompter and the recorded events live as long as the fixture, so both are emptied to
        // make the checks below count this press alone.
        prompter.shown.clear();
        windows.events.clear();
        click("CLOSE");
        EXPECT_TRUE(window->isVisible()) << c.text;
        ASSERT_EQ(prompter.shown.size(), 1U) << c.text;
        EXPECT_NE(prompter.shown[0].find(c.named), std::string::npos) << prompter.shown[0];
        EXPECT_TRUE(windows.events.empty()) << c.text;  // the main window stays hidden
        // Fields before the failing one are taken over; nothing is saved.
        EXPECT_EQ(settings->shooter_name, "Taken Over");
        EXPECT_EQ(file_lines(settings->settings_file()), before) << c.text;
        // The window's own close action is refused as well.
        window->close();
        EXPECT_TRUE(window->isVisible()) << c.text;
    }
}

TEST_F(SettingsWindowTest, printer_calibration_stores_140_over_the_measured_box) {
    struct Case {
        double x, y;
        double factor_x, factor_y;
    };
    // The second case gives 140 / 141.4 = 0.9901 for X, inside the tolerance of 0.0005 around
    // 0.990, while Y stays at 1. Different factors show that the two axes are not swapped.
    for (const Case& c : std::vector<Case>{{140.0, 140.0, 1.0, 1.0}, {141.4, 140.0, 0.990, 1.0}}) {
        open();
        opener.opened.clear();
        prompter.asked.clear();
        prompter.saved_files.otherwise = (dir.root() / "test_page.pdf").string();
        // Answers are used up in the order of the questions, X first and then Y.
        prompter.reals = {c.x, c.y};
        click("PRINTER CALIBRATION");
        EXPECT_EQ(prompter.asked[0], "Printer calibration|*.pdf|foo.pdf|.pdf");
        EXPECT_EQ(prompter.asked[1],
                  "PRINTER CALIBRATION|X-dimension of the box in mm e.g 14.42 ?");
        EXPECT_EQ(prompter.asked[2],
                  "PRINTER CALIBRATION|Y-dimension of the box in mm e.g 14.42 ?");
        // The opener only records the path, so the page on disk must have been written by the
        // window itself.
        EXPECT_TRUE(std::filesystem::file_size(dir.root() / "test_page.pdf") > 0);
        EXPECT_EQ(opener.opened.size(), 1U);
        EXPECT_NEAR(settings->printer_X, c.factor_x, 0.0005);
        EXPECT_NEAR(settings->printer_Y, c.factor_y, 0.0005);
        // Read back as the next start reads it.
        Settings_data reloaded(settings->data_dir());
        // Compared exactly, without a tolerance: the file must keep enough digits for 140 / 141.4
        // to come back as the same double.
        EXPECT_EQ(reloaded.printer_X, settings->printer_X);
        EXPECT_EQ(reloaded.printer_Y, settings->printer_Y);
    }
    EXPECT_EQ(printer_factor(140.0), 1.0);
}

TEST_F(SettingsWindowTest, a_cancelled_printer_question_leaves_factors_at_one_and_the_file) {
    Settings_data& s = *settings;
    // Factors other than 1 make the reset visible; they are set in memory only, so no printer file
    // exists beforehand.
    s.printer_X = 0.98;
    s.printer_Y = 1.02;
    open();
    prompter.saved_files.otherwise = (dir.root() / "page.pdf").string();
    // The X answer alone would give 140 / 141 = 0.993. It is dropped with the cancelled Y, so a
    // calibration is never half applied.
    prompter.reals = {141.0, std::nullopt};  // Y cancelled
    click("PRINTER CALIBRATION");
    EXPECT_EQ(s.printer_X, 1.0);
    EXPECT_EQ(s.printer_Y, 1.0);
    EXPECT_FALSE(std::filesystem::exists(s.printer_file()));
}

TEST_F(SettingsWindowTest, backup_file_takes_the_chosen_path_and_keeps_it_on_cancel) {
    open();
    prompter.saved_files.otherwise = "/tmp/club/backup.txt";
    click("BACKUP FILE");
    EXPECT_EQ(settings->backupfile, "/tmp/club/backup.txt");
    // An empty answer is how the scripted prompter cancels a file question.
    prompter.saved_files.otherwise.reset();
    click("BACKUP FILE");
    EXPECT_EQ(settings->backupfile, "/tmp/club/backup.txt");
}

TEST_F(SettingsWindowTest, save_log_file_copies_the_days_log) {
    // The window looks for the log under the name of the station's start day, so the test builds
    // the name from the same functions.
    const auto log = settings->data_dir() / log_file_name(station_start_day());
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the button copies the file.
    std::ofstream(log) << "header\n";
    open();
    const auto copy = dir.root() / "copy.txt";
    prompter.saved_files.otherwise = copy.string();
    click("SAVE LOG FILE");
    EXPECT_EQ(prompter.asked.back(), "Save log file|*.txt|Halvik_log.txt|.txt");
    EXPECT_EQ(file_lines(copy), std::vector<std::string>{"header"});
    prompter.saved_files.otherwise.reset();  // cancelled: nothing copied
    // The copy from the first press has to go, or it would hide whether the cancelled press wrote
    // one.
    std::filesystem::remove(copy);
    click("SAVE LOG FILE");
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SettingsWindowTest,
       check_boxes_change_settings_at_once_and_remote_control_builds_the_frame) {
    // Both start unchecked, because setChecked signals a change only when the state really
    // differs.
    settings->voice = false;
    settings->allow_ip = false;
    open();
    window->check_box("Voice Command")->setChecked(true);
    EXPECT_TRUE(settings->voice);
    window->check_box("Allways use same treshold")->setChecked(true);
    EXPECT_TRUE(settings->use_same_treshold);
    QCheckBox* master_only = window->check_box("Accept commands only from the master address");
    ASSERT_NE(master_only, nullptr);
    EXPECT_FALSE(master_only->isChecked());
    master_only->setChecked(true);
    EXPECT_TRUE(settings->accept_only_master_address);
    window->check_box("Precise location")->setChecked(true);
    EXPECT_TRUE(settings->precise_location);
    allow_remote_control(*station);
    // Cleared again after the helper, so that checking the box is what turns the setting on.
    settings->allow_ip = false;
    window->check_box("Allow remote control")->setChecked(true);
    EXPECT_TRUE(settings->allow_ip);
    EXPECT_EQ(windows.events.back(), "server frame");
    EXPECT_FALSE(station->mainwindow().listener_running);  // only when the window closes
    window->close();
    EXPECT_TRUE(station->mainwindow().listener_running);
    // The listener started by the close runs with the check box's value, so the choice reached its
    // configuration and not only the settings.
    EXPECT_TRUE(station->range_link().config().accept_only_master_address);
    // Ends the listener before the fixture is torn down.
    station->range_link().stop();
}

TEST_F(SettingsWindowTest, update_calibration_asks_first_and_keeps_the_calibration_it_cannot_send) {
    const auto file = dir.root() / "target.cal";
    CalibrationRecord other;
    // One value differs from the default record, so a calibration taken over by mistake would fail
    // the comparison below.
    other.M1x = -99.5;
    write_calibration_file(file, other);
    prompter.opened_files.otherwise = file.string();
    open();
    prompter.confirmations.otherwise = false;
    click("UPDATE CALIBRATION");
    const std::string question = "Warning|Replace current calibration data ?";
    // A refusal ends the action at the question: no file is asked for and no message is shown.
    EXPECT_EQ(prompter.asked, std::vector<std::string>{question});
    EXPECT_TRUE(prompter.shown.empty());
    prompter.confirmations.otherwise = true;
    click("UPDATE CALIBRATION");  // no target to send it to
    EXPECT_EQ(station->mainwindow().target.calibration(), CalibrationRecord{});
    // The list spans both presses: the refused question, then the accepted one followed by the
    // file dialog.
    EXPECT_EQ(prompter.asked,
              (std::vector<std::string>{question, question, "Open calibration file|*.cal"}));
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_NE(prompter.shown[0].find("not sent"), std::string::npos) << prompter.shown[0];
}

TEST_F(SettingsWindowTest, bluetooth_check_stops_at_once_without_a_port) {
    open();
    click("CHECK BLUETOOTH");
    // Not even the request to connect the target appears, which the check with a port shows first.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(SettingsWindowTest, bluetooth_check_reports_the_outcome) {
    auto port = connect_port(*station);
    // Plays the module's side of the exchange: the reply is fed into the same port the station
    // wrote to. Writes other than these two get no answer.
    port->set_responder([](FakeSerialPort& p, const Bytes& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        if (text == "$$$") p.feed("CMD\r\n");
        if (text == "O\n") p.feed("TX Power=10" + std::string(140, '.'));
    });
    open();
    station->schedule_tick();  // the tick chain runs
    click("CHECK BLUETOOTH");
    EXPECT_EQ(prompter.shown,
              (std::vector<std::string>{
                  "Bluetooth check|Please make sure target is connected via Bluetooth",
                  "Bluetooth check|Bluetooth settings were OK !"}));
    // The chain was held during the exchange and goes on afterwards; a check started while
    // no tick was pending (inside a running tick) leaves the scheduling to that tick.
    EXPECT_TRUE(station->hold_ticks());
    // The hold just above took away the pending tick, so this check starts with none. The false
    // result afterwards shows that it did not schedule one by itself.
    click("CHECK BLUETOOTH");
    EXPECT_FALSE(station->hold_ticks());
}

TEST_F(SettingsWindowTest, diagnose_opens_the_diagnostics_window_and_its_close_returns_here) {
    auto port = connect_port(*station);
    open();
    click("DIAGNOSE");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(station->mainwindow().status, AppStatus::DIAGNOSE);
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"d"});
    // The settings window creates the diagnostics window itself, so the test has to look for it
    // among the application's top-level widgets.
    Diagnostic_window* diagnostics = nullptr;
    for (auto* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<Diagnostic_window*>(top)) diagnostics = d;
    }
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_EQ(diagnostics->windowTitle(), "Diagnostics");
    EXPECT_EQ(diagnostics->mic_label(3)->text(), "MIC 3 OFF");
    EXPECT_EQ(diagnostics->temperature_label()->text(), "temperature:");
    EXPECT_EQ(diagnostics->counters_label()->text(),
              "Connection errors: 0   Overflows: 0   Abandoned frames: 0");
    // The tick holds a plain pointer to the open window; closing must reset it to null, as checked
    // below, or it would outlive the window.
    EXPECT_EQ(station->tick().diagnostics, diagnostics);

    // The record is stamped half a second ahead of the clock, so refresh has to pick up data that
    // was not yet due when it was called.
    port->feed_at(clock.now() + 0.5, Bytes{0, 0, 5, 0, 175, 0});
    diagnostics->refresh();
    EXPECT_EQ(diagnostics->mic_label(3)->text(), "MIC 3 ON");
    EXPECT_TRUE(diagnostics->mic_label(3)->styleSheet().contains("green"));
    EXPECT_EQ(diagnostics->temperature_label()->text(), "Temperature:22.00");

    diagnostics->close();
    EXPECT_EQ(station->mainwindow().status, AppStatus::MAIN);
    EXPECT_EQ(station->tick().diagnostics, nullptr);
    // Leaving sends "f" as the counterpart of the "d" sent on opening.
    EXPECT_EQ(port->written_text().back(), "f");
    EXPECT_TRUE(window->isVisible());
    // No event loop runs here, so a deletion the closed window posted for later is carried out
    // now, while the station still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace halvik::testing
