// The practice settings dialog: the list per firmware family, selection, and "START".

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/main_window.h"
#include "session/practice_opening.h"
#include "support/temp_data_dir.h"
#include "ui/practise_settings_dialog.h"
#include "ui/qt_app.h"

namespace halvik::testing {
namespace {

// Logs each window call as one string in call order, so a test can compare the whole sequence at
// once. It keeps a reference to the MainWindow, not a copy, so the window entry shows the
// discipline and name as stored at the moment of the call.
class RecordingOpener : public PracticeWindowOpener {
  public:
    explicit RecordingOpener(MainWindow& mw) : mw_(mw) {}
    void hide_main_window() override { events.push_back("hide"); }
    void show_main_window() override { events.push_back("show"); }
    void open_shooting_window() override {
        // What the shooting window would show at once.
        events.push_back("window " + mw_.discipline + " for " + mw_.settings.shooter_name);
    }
    std::vector<std::string> events;

  private:
    MainWindow& mw_;
};

class PracticeSettingsTest : public ::testing::Test {
  protected:
    // The QApplication must exist before open() builds a dialog, because Qt widgets cannot be made
    // without one.
    PracticeSettingsTest() { ensure_qapplication(); }
    // Firmware version and factory mode are stored before the dialog is built, as the tests read
    // its list right afterwards. The caller owns the dialog and lets go of it before the fixture's
    // mw and opener are destroyed.
    std::unique_ptr<Practise_settings> open(std::uint16_t fw_version, bool factory_mode) {
        mw.target.fw_version = fw_version;
        mw.settings.factory_mode = factory_mode;
        auto dialog = std::make_unique<Practise_settings>(mw, opener);
        dialog->show();
        return dialog;
    }
    // Makes the line with exactly this text current. A failed ASSERT here returns from this helper
    // alone: the calling test runs on, without a selection.
    void choose(Practise_settings& dialog, const QString& text) {
        const auto items = dialog.list()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        dialog.list()->setCurrentItem(items[0]);
    }

    // The order matters: mw takes its data directory from dir, and opener refers to mw.
    // Destruction runs the other way round.
    TempDataDir dir;
    MainWindow mw{Settings_data(dir.data_dir())};
    RecordingOpener opener{mw};
};

TEST_F(PracticeSettingsTest, the_list_follows_the_firmware_family) {
    struct Case {
        std::uint16_t version;
        bool factory_mode;
        int lines;
        const char* first;
    };
    // Version 20 appears twice to show that factory mode adds one line, 15 to 16. Versions 1000
    // and 4000 belong to no family and give an empty list.
    for (const Case& c : std::vector<Case>{{20, false, 15, "AIRPISTOL"},
                                           {20, true, 16, "AIRPISTOL"},
                                           {1500, false, 11, "50m RIFLE"},
                                           {2500, false, 2, "Biathlon"},
                                           {3500, false, 2, "50m/25m PISTOL"},
                                           {1000, false, 0, ""},
                                           {4000, false, 0, ""}}) {
        auto dialog = open(c.version, c.factory_mode);
        EXPECT_EQ(dialog->windowTitle(), "Practise settings");
        ASSERT_EQ(dialog->list()->count(), c.lines) << c.version;
        // An empty list has no item 0: item() returns null there, and text() must not be called on
        // it.
        if (c.lines > 0) {
            EXPECT_EQ(dialog->list()->item(0)->text(), c.first) << c.version;
        }
        EXPECT_EQ(dialog->list()->currentRow(), -1);  // nothing preselected
    }
    auto factory = open(20, true);
    EXPECT_EQ(factory->list()->item(4)->text(), "50m/25m PISTOL");
    EXPECT_EQ(factory->list()->item(15)->text(), "NSRA 50-yard rifle");
}

TEST_F(PracticeSettingsTest, each_family_lists_its_lines_in_order) {
    using Lines = std::vector<std::string>;
    // The versions sit next to the family limits: 999 and 1001 already show different lists, while
    // 2000 and 3000 themselves show nothing.
    const std::vector<std::pair<std::uint16_t, Lines>> cases = {
        {999,
         {"AIRPISTOL", "AIRRIFLE", "ILMALUODIKKO", "50m RIFLE", "50m/25m PISTOL", "NRA-A-23",
          "NRA-B-2", "ISSF 10m moving target", "NRA-A-17", "50m hunting rifle (SML)",
          "50m benchrest rifle", "SSZ 8x5,5", "Danish M-96", "Danish M-84", "NSRA 25-yard rifle",
          "NSRA 50-yard rifle"}},
        {1001,
         {"50m RIFLE", "25m precision target (SP)", "25m precision target (CFP)",
          "25m rapid fire target (SP)", "25m rapid fire target (CFP)", "50m running target (ISSF)",
          "50m running target moose (SML)", "50m hunting rifle (SML)", "100m hunting rifle (SML)",
          "50m benchrest rifle", "NSRA 50-yard rifle"}},
        {2999, {"Biathlon", "debug"}},
        {3001, {"50m/25m PISTOL", "debug"}},
        {2000, {}},
        {3000, {}},
    };
    for (const auto& [version, expected] : cases) {
        auto dialog = open(version, true);
        Lines shown;
        for (int row = 0; row < dialog->list()->count(); ++row) {
            shown.push_back(dialog->list()->item(row)->text().toStdString());
        }
        // Comparing whole vectors checks count, texts and order together; for an empty family the
        // loop adds nothing and the two empty vectors match.
        EXPECT_EQ(shown, expected) << version;
    }
}

TEST_F(PracticeSettingsTest, selection_writes_the_identifier_and_start_opens_practice) {
    mw.settings.airpistol_decimals = true;
    auto dialog = open(1500, false);
    choose(*dialog, "25m rapid fire target (CFP)");
    // The identifier is stored by the selection itself, before START is clicked.
    EXPECT_EQ(mw.settings.practise_discipline, "rapid_CFP");
    dialog->name_field()->setText("New Name");
    dialog->club_field()->setText("New Club");
    dialog->start_button()->click();
    EXPECT_EQ(mw.settings.shooter_name, "New Name");
    EXPECT_EQ(mw.settings.club_name, "New Club");
    // The window entry already carries the new name, so START has to store the fields before it
    // opens the shooting window. No "show" may follow.
    EXPECT_EQ(opener.events, (std::vector<std::string>{"hide", "window rapid_CFP for New Name"}));
    EXPECT_TRUE(mw.decimals);
    EXPECT_TRUE(mw.settings.is_practise);
    EXPECT_EQ(mw.status, AppStatus::PRACTISE);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PracticeSettingsTest, start_without_a_selection_keeps_the_discipline) {
    // A known value set beforehand, so that an unwanted choice by the dialog would show as a
    // change.
    mw.settings.practise_discipline = "airrifle";
    auto plain = open(20, false);
    // Tabbing into the list makes its first line current without selecting it: no choice.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    // sendEvent() delivers the event before it returns, so the next check sees its effect; the
    // event stays owned by the test and may live on the stack.
    QCoreApplication::sendEvent(plain->list(), &focus);
    EXPECT_EQ(mw.settings.practise_discipline, "airrifle");
    plain->start_button()->click();
    EXPECT_EQ(mw.discipline, "airrifle");
    EXPECT_EQ(opener.events.back(), "window airrifle for John Shooter");
}

}  // namespace
}  // namespace halvik::testing
