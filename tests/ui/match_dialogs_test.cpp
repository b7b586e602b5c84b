/*
 * Drives the match settings dialog and the timer program dialog without a full station.
 * DialogStation supplies a main window object on a temporary data directory and a shell that only
 * records the opening of a match. The tests choose lines and click buttons, then read the shared
 * settings, the shell's record or the dialog's result. A choice in the match dialog goes into the
 * settings at once, while the other dialog keeps its choice until asked.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/main_window.h"
#include "session/general_match_fakes.h"
#include "ui/match_settings_dialog.h"
#include "ui/qt_app.h"
#include "ui/select_sequence_dialog.h"

namespace halvik::testing {
namespace {

class MatchShell : public StationShell {
  public:
    explicit MatchShell(MainWindow& main) : main_(main) {}
    void show_main_window() override {}
    void reopen_practise() override {}
    std::string connect_new_target() override { return "fail"; }
    void reopen_serial() override {}
    void schedule_tick() override {}
    void open_match() override {
        ++opened;
        // Copies the names at the moment of the call, which shows that the dialog stored them
        // before it opened the match and not afterwards.
        names_when_opened = main_.settings.shooter_name + "/" + main_.settings.club_name;
    }
    int opened = 0;
    std::string names_when_opened;

  private:
    MainWindow& main_;
};

// The member order matters: main is built from the directory in data, and shell keeps a reference
// to main. Tests create their dialog after this object, since widgets need the application that
// its constructor ensures.
struct DialogStation {
    DialogStation() : main(Settings_data(data.data_dir())), shell(main) {
        ensure_qapplication();
        // With this version the event list has twelve lines; a later test sets 2500 and gets none.
        main.target.fw_version = 1500;
    }
    TempDataDir data;
    MainWindow main;
    MatchShell shell;
};

TEST(MatchSettingsDialog, selection_writes_the_program_and_start_opens_the_match) {
    DialogStation station;
    // The dialog deletes itself after Start, and QPointer turns null when that happens, so the
    // test can see it without touching a dead object.
    QPointer<Match_settings> dialog = new Match_settings(station.main, station.shell);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Match settings");
    EXPECT_EQ(dialog->name_field()->text().toStdString(), station.main.settings.shooter_name);
    ASSERT_EQ(dialog->event_list()->count(), 12);
    EXPECT_EQ(dialog->event_list()->item(5)->text(), "25m Precision Stage (SP) 30 shots");

    // Choosing the line is enough to write the program, before Start is clicked: 3 x 20 = 60
    // shots, and 1h 30min = 5400 seconds.
    dialog->event_list()->setCurrentRow(4);  // "50m Rifle 3x20 shots - 1h 30min"
    EXPECT_EQ(station.main.settings.match_discipline, "50m_3positions");
    EXPECT_EQ(station.main.settings.match_shots, 60);
    EXPECT_EQ(station.main.settings.match_time, 5400);
    EXPECT_EQ(station.main.settings.sighter_time, 900);

    dialog->name_field()->setText("Eva");
    dialog->club_field()->setText("North");
    QTest::mouseClick(dialog->start_button(), Qt::LeftButton);
    EXPECT_EQ(station.shell.opened, 1);
    EXPECT_EQ(station.shell.names_when_opened, "Eva/North");
    // A deferred deletion waits for the event loop, which does not run here, so the event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());  // closed and gone
}

TEST(MatchSettingsDialog, a_target_outside_families_0_and_1_gets_an_empty_list) {
    DialogStation station;
    station.main.target.fw_version = 2500;
    station.main.settings.match_discipline = "airrifle";
    QPointer<Match_settings> dialog = new Match_settings(station.main, station.shell);
    EXPECT_EQ(dialog->event_list()->count(), 0);
    // Start works without a chosen line: the match opens with the discipline already in the
    // settings.
    QTest::mouseClick(dialog->start_button(), Qt::LeftButton);
    EXPECT_EQ(station.shell.opened, 1);
    EXPECT_EQ(station.main.settings.match_discipline, "airrifle");  // the settings from before
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SelectSequenceDialog, select_returns_the_chosen_line_or_keeps_the_current) {
    ensure_qapplication();
    {
        select_sequence dialog(0);
        EXPECT_EQ(dialog.windowTitle(), "Select timer program");
        ASSERT_EQ(dialog.list()->count(), 11);
        dialog.list()->setCurrentRow(3);
        QTest::mouseClick(dialog.select_button(), Qt::LeftButton);
        EXPECT_EQ(dialog.chosen(), 3);
    }
    {
        // The argument is the current line; with no new choice, Select returns it.
        select_sequence dialog(2);
        QTest::mouseClick(dialog.select_button(), Qt::LeftButton);
        EXPECT_EQ(dialog.chosen(), 2);
    }
    {
        select_sequence dialog(2);
        dialog.reject();
        EXPECT_EQ(dialog.chosen(), std::nullopt);
    }
}

// Tabbing into a list makes its first line current without selecting it: that is no choice.
void tab_into(QListWidget* list) {
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    // sendEvent delivers at once, so the event may live on the stack, and the dialog need not be
    // shown or hold the real focus.
    QCoreApplication::sendEvent(list, &focus);
}

TEST(MatchDialogs, a_list_reached_by_the_keyboard_is_not_a_choice) {
    DialogStation station;
    station.main.settings.match_discipline = "airrifle";
    station.main.settings.match_shots = 40;
    QPointer<Match_settings> dialog = new Match_settings(station.main, station.shell);
    tab_into(dialog->event_list());
    EXPECT_EQ(station.main.settings.match_discipline, "airrifle");
    EXPECT_EQ(station.main.settings.match_shots, 40);
    // Start was not clicked, so the dialog has not closed itself and is deleted here, before the
    // station it refers to.
    delete dialog;

    select_sequence sequence(2);
    tab_into(sequence.list());
    QTest::mouseClick(sequence.select_button(), Qt::LeftButton);
    EXPECT_EQ(sequence.chosen(), 2);
}

}  // namespace
}  // namespace halvik::testing
