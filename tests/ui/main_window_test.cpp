// The Qt main window: geometry, texts, labels and the server frame, driven on the offscreen
// platform.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "range_link/range_link.h"
#include "ui/history_window.h"
#include "ui/match_settings_dialog.h"
#include "ui/practise_settings_dialog.h"
#include "ui/qt_station_windows.h"
#include "ui/settings_window.h"
#include "ui/station_fixture.h"

namespace halvik::testing {
namespace {

// Runs the station on the real Qt windows. The base is constructed before the member windows that
// it receives, so StationOn's constructor may keep the reference but must not use the object yet.
class MainWindowTest : public StationOn<QtStationWindows> {
  protected:
    MainWindowTest() : StationOn(windows) {}
    // Deletes the windows while the station in the base class still exists; bases are destroyed
    // after this body and the members.
    ~MainWindowTest() override { windows.delete_windows(); }
    // Starts the window without searching for a target, which is left to
    // connect_and_start_ticks(). A test that needs the station changed before its window appears
    // has to make these two calls itself. The windows object keeps the window; callers get only a
    // reference.
    QtMainWindowView& start() {
        make_station().start_window();
        return *windows.main_window();
    }
    QtStationWindows windows;
};

// Keeps the order in which findChildren meets the buttons, so comparing the list checks their
// order as well as their texts.
QStringList button_texts(QWidget& w) {
    QStringList texts;
    for (auto* b : w.findChildren<QPushButton*>()) texts << b->text();
    return texts;
}

TEST_F(MainWindowTest, title_size_buttons_and_status_box_at_start) {
    QtMainWindowView& w = start();
    EXPECT_EQ(w.windowTitle(), "Halvik Scoring v4.99");
    EXPECT_EQ(w.size(), QSize(640, 450));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // fixed in size
    EXPECT_EQ(w.pos(), QPoint(20, 20));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(button_texts(w),
              (QStringList{"PRACTISE", "MATCH", "AMMUNITION TEST", "SETTINGS", "HISTORY"}));
    // No search has run yet, so the label still has its starting text; after a search without
    // result it reads "No Target".
    EXPECT_EQ(w.info_label()->text(), "Connecting");
    EXPECT_TRUE(w.info_label()->styleSheet().contains("yellow"));
    EXPECT_EQ(w.target_label()->text(), "");
    EXPECT_EQ(w.bottom_label()->text(), "");
    // The frame belongs to remote control, which this test has not allowed.
    EXPECT_EQ(w.server_frame(), nullptr);
    // The heading is looked up by its text among all labels of the window, and one match is
    // enough.
    bool heading = false;
    for (auto* l : w.findChildren<QLabel*>()) heading |= l->text() == "TARGET STATUS";
    EXPECT_TRUE(heading);
}

TEST_F(MainWindowTest, the_engine_sets_labels_and_messages) {
    QtMainWindowView& w = start();
    // The calls go through the interface the engine holds, while the checks read the widgets of
    // the Qt window behind it.
    MainWindowView& view = *station->mainwindow().view;
    view.set_info_label("Connected", "green");
    view.set_target_label("Halvik Pica");
    view.main_window_message("Checking port /dev/ttyUSB0");
    EXPECT_EQ(w.info_label()->text(), "Connected");
    EXPECT_TRUE(w.info_label()->styleSheet().contains("green"));
    EXPECT_EQ(w.target_label()->text(), "Halvik Pica");
    EXPECT_EQ(w.bottom_label()->text(), "Checking port /dev/ttyUSB0");
    EXPECT_EQ(w.warning_label()->text(), "");
    view.show_warning("Settings: lane 0 is outside 1 to 999, reset to 1");
    view.main_window_message("Searching");  // the message line does not take the warning away
    EXPECT_EQ(w.warning_label()->text(), "Settings: lane 0 is outside 1 to 999, reset to 1");
    EXPECT_TRUE(w.warning_label()->isVisible());
}

// A first start without the dialout group: the window itself says what to do, beside a
// settings warning, and keeps saying it while the poll searches on.
TEST_F(MainWindowTest, no_target_without_the_serial_group_advises_in_the_window) {
    serial_group_missing = true;
    QtMainWindowView& w = start();
    station->mainwindow().view->show_warning("Settings: lane 0 is outside 1 to 999, reset to 1");
    // The search finds no target, and its advice is added on a new line below the settings warning
    // instead of replacing it.
    station->connect_and_start_ticks();
    EXPECT_EQ(w.info_label()->text(), "No Target");
    EXPECT_EQ(w.warning_label()->text(),
              "Settings: lane 0 is outside 1 to 999, reset to 1\nNo permission for the serial "
              "ports: add yourself to the dialout group: sudo adduser $USER dialout, then log in "
              "again");
    station->mainwindow().view->main_window_message("Checking port /dev/ttyS0");
    EXPECT_TRUE(w.warning_label()->text().contains("sudo adduser $USER dialout"));
}

TEST_F(MainWindowTest, start_up_with_remote_control_shows_no_server_and_ping_shows_checking) {
    // start() cannot be used here: remote control has to be allowed after the station is made but
    // before its window starts.
    make_station();
    allow_remote_control(*station);
    station->start_window();
    EXPECT_TRUE(station->mainwindow().listener_running);  // before the search
    station->connect_and_start_ticks();
    QtMainWindowView& w = *windows.main_window();
    ASSERT_NE(w.server_frame(), nullptr);
    EXPECT_EQ(w.server_status_label()->text(), "NO SERVER");
    EXPECT_EQ(w.info_label()->text(), "No Target");
    EXPECT_TRUE(w.info_label()->styleSheet().contains("red"));

    // The loop keeps the last button it finds in the frame; the text check below makes sure it is
    // the right one.
    QPushButton* ping = nullptr;
    for (auto* b : w.server_frame()->findChildren<QPushButton*>()) ping = b;
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->text(), "PING SERVER");
    ping->click();
    EXPECT_EQ(w.server_status_label()->text(), "CHECKING...");
    // Called directly in place of a server's answer, so the test needs no server; until then the
    // label stays on "CHECKING...".
    w.on_ack();
    EXPECT_EQ(w.server_status_label()->text(), "SERVER CONNECTED");
    // Built once: switching remote control on again adds no second frame.
    station->remote_control_switched(true);
    EXPECT_EQ(w.findChildren<QFrame*>("server_frame").size(), 1);
    // Ends the listener that start_window() set running, before the fixture takes the station
    // apart.
    station->range_link().stop();
}

TEST_F(MainWindowTest, settings_button_hides_the_main_window_and_closing_settings_shows_it) {
    QtMainWindowView& w = start();
    w.open_settings_window();
    EXPECT_FALSE(w.isVisible());
    // The settings window is found among the application's top-level widgets by its type, shown or
    // not.
    Settings* settings = nullptr;
    for (auto* top : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<Settings*>(top)) settings = s;
    }
    ASSERT_NE(settings, nullptr);
    // Closing reports success, brings the main window back and returns the status to MAIN; all
    // three are checked.
    EXPECT_TRUE(settings->close_settings());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(station->mainwindow().status, AppStatus::MAIN);
}

// Finds an open window by its type. Hidden ones are passed over, so a dialog that was closed but
// not yet deleted is not mistaken for a new one; with none visible the result is null.
template <class Window>
Window* top_level() {
    for (auto* top : QApplication::topLevelWidgets()) {
        if (auto* w = qobject_cast<Window*>(top); w && w->isVisible()) return w;
    }
    return nullptr;
}

// The text must match exactly, and null comes back when no button has it. The callers click the
// result unchecked, so a changed button text has to be changed in the tests too.
QPushButton* button(QWidget& w, const QString& text) {
    for (auto* b : w.findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

TEST_F(MainWindowTest, buttons_open_their_dialogs_and_key_r_opens_rifle_practice) {
    QtMainWindowView& w = start();
    button(w, "PRACTISE")->click();
    auto* practice = top_level<Practise_settings>();
    ASSERT_NE(practice, nullptr);
    EXPECT_FALSE(station->mainwindow().settings.bullet_test_mode);
    // Closed so that the next search for this dialog type can only succeed with the one AMMUNITION
    // TEST opens.
    practice->close();

    button(w, "AMMUNITION TEST")->click();
    // Both buttons open the same type of dialog; this setting tells the two uses apart, and the
    // ammunition test also turns off clear_on_new_string.
    EXPECT_TRUE(station->mainwindow().settings.bullet_test_mode);
    EXPECT_FALSE(station->mainwindow().settings.clear_on_new_string);
    EXPECT_NE(top_level<Practise_settings>(), nullptr);

    button(w, "MATCH")->click();
    EXPECT_NE(top_level<Match_settings>(), nullptr);

    // The key skips the settings dialog: it sets the discipline, opens the shooting window and
    // hides the main window in one go.
    QTest::keyClick(&w, 'r');
    EXPECT_EQ(station->mainwindow().discipline, "airrifle");
    EXPECT_EQ(station->mainwindow().status, AppStatus::PRACTISE);
    EXPECT_NE(windows.shooting_window(), nullptr);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, history_button_opens_the_history_of_the_data_directory) {
    QtMainWindowView& w = start();
    button(w, "HISTORY")->click();
    auto* history = top_level<HistoryWindow>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(station->history_file(), dir.data_dir() / "history.sqlite");
    // Nothing has written a history in the fixture's data directory, and the window opens all the
    // same, with a message in place of sessions.
    EXPECT_EQ(history->message_label()->text(), "No sessions in the history yet");
    history->close();
}

TEST_F(MainWindowTest, closing_the_window_shuts_the_station_down) {
    QtMainWindowView& w = start();
    w.close();
    EXPECT_TRUE(station->closing());
    EXPECT_GE(line_index(console, "byebye"), 0);
    // The engine lets go of its view on closing, so it cannot call into a closed window. The
    // widget itself lives until the fixture deletes it, which is why w can still be asked below.
    EXPECT_EQ(station->mainwindow().view, nullptr);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace halvik::testing
