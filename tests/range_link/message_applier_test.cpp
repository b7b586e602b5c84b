/*
 * Passes whole messages to handle_message on the test thread and checks what reaches the command
 * slot, the UI queue, the light and the test master. A plain command is written to the slot
 * directly, init and light are posted to the UI queue, and replies go out after a wait. Posted
 * work has no effect until ui.drain() runs it, so the init and light tests look at the state on
 * both sides of that call. The recorded waits, in seconds and in the order requested, read as the
 * timeline of a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "support/console_capture.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

// A station on lane 3 whose replies go to a test master on loopback. The link's waits are
// recorded and return at once, so no test sleeps for the protocol's seconds.
class Applier : public ::testing::Test {
  protected:
    Applier() {
        Settings_data settings(dir.data_dir());
        settings.lane = 3;
        settings.master_ip_address = "127.0.0.1";
        settings.port_out = master.port_out();
        mw = std::make_unique<MainWindow>(std::move(settings));
        link = std::make_unique<RangeLink>(*mw, ui, &light);
        settings_copy_into_link();
        // The hook runs inside the wait, so a test can change the station's state between the
        // moment a reply is due and the moment it is sent.
        link->set_waiter([this](double s) {
            waits.push_back(s);
            if (during_wait) during_wait();
            return true;
        });
        link->shots().set_source(&session);
    }
    // Only the copy has remote control switched off; the window's settings keep their own
    // allow_ip.
    void settings_copy_into_link() {
        Settings_data copy = mw->settings;
        copy.allow_ip = false;  // no listener threads here: handle_message is called directly
        link->apply_settings(copy);
    }

    // Members are destroyed in reverse order, so the link goes first, before the window, the shot
    // source, the light and the queue it was given. Keep the link declared after them.
    testing::TempDataDir dir;
    testing::TestRangeMaster master;
    testing::QueuePoster ui;
    testing::RecordingLight light;
    testing::FixedShots session;
    std::unique_ptr<MainWindow> mw;
    std::unique_ptr<RangeLink> link;
    std::vector<double> waits;
    std::function<void()> during_wait;
};

TEST_F(Applier, command_goes_into_the_slot_and_a_status_follows_a_second_later) {
    mw->status = AppStatus::IP_MATCH_WAIT_START;
    // Lane 0 addresses every station, so lane 3 acts on it, and the reply still carries the
    // station's own lane.
    handle_message(*link, "0\nstart match\nmessage end");

    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::START_MATCH);
    // The first wait is the fixed second before the final status, the second that status's own
    // delay of 0.1 s times lane 3.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_DOUBLE_EQ(waits[0], 1.0);
    EXPECT_DOUBLE_EQ(waits[1], 0.3);
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.texts(),
              std::vector<std::string>{"3\nstatus\nip_match_wait_start\nmessage end"});
}

TEST_F(Applier, the_last_command_written_wins) {
    handle_message(*link, "3\nreset\nmessage end");
    handle_message(*link, "3\nhalt\nmessage end");
    // The slot holds a single command and is no queue: HALT overwrites RESET, which nobody had
    // taken out.
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::HALT);
}

TEST_F(Applier, wrong_lane_does_nothing_and_replies_nothing) {
    testing::ConsoleCapture console;
    handle_message(*link, "7\nstart match\nmessage end");
    EXPECT_TRUE(console.contains("wrong lane, abandon..."));
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);
    EXPECT_TRUE(waits.empty());
    // That something does not arrive can only be checked over a limited time, here 200 ms.
    EXPECT_FALSE(master.wait_for_count(1, std::chrono::milliseconds(200)));
}

TEST_F(Applier, ping_calls_in_then_acks_then_reports_status) {
    handle_message(*link, "3\nping\nmessage end");
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::ACK);
    // The call-in waits 0.15 s. The final status follows after 1 s plus 0.3 s for lane 3.
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_DOUBLE_EQ(waits[0], 0.15);
    EXPECT_DOUBLE_EQ(waits[1], 1.0);
    EXPECT_DOUBLE_EQ(waits[2], 0.3);
    ASSERT_TRUE(master.wait_for_count(2));
    const auto messages = master.texts();
    EXPECT_EQ(messages[0], "3\ncall in\nmessage end");
    EXPECT_EQ(messages[1], "3\nstatus\nmain\nmessage end");
}

TEST_F(Applier, status_query_reports_the_state_at_the_moment_of_sending) {
    mw->status = AppStatus::IP_MATCH_SIGHTERS;
    int wait_count = 0;
    // The waits are 0.3 s for the queried status, then 1.0 s and 0.3 s for the final one. The
    // change falls into the second, after the first status was sent. A status text built when the
    // message arrived would show sighters twice.
    during_wait = [&] {
        // The shooting window moves on while the second reply waits.
        if (++wait_count == 2) mw->status = AppStatus::IP_MATCH_WAIT_START;
    };
    handle_message(*link, "3\nstatus?\nmessage end");
    ASSERT_TRUE(master.wait_for_count(2));
    EXPECT_EQ(master.texts(),
              (std::vector<std::string>{"3\nstatus\nip_match_sighters\nmessage end",
                                        "3\nstatus\nip_match_wait_start\nmessage end"}));
}

TEST_F(Applier, init_is_stored_on_the_ui_thread_before_the_match_opens) {
    // Switched on beforehand, so that the OFF in the message has something to change.
    mw->settings.airrifle_decimals = true;
    handle_message(*link, "3\ninit\nAnna\nClub\nairrifle\nM\nOFF\n60\nmessage end");

    // Nothing touched the settings from the listener's side.
    EXPECT_EQ(mw->settings.shooter_name, "John Shooter");
    // The slot must stay empty until the settings are stored; otherwise the match could open with
    // the previous shooter's data.
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);
    // One task does both steps, storing the fields and then setting START_IP_MATCH, so nothing
    // else in the queue can run between them.
    EXPECT_EQ(ui.drain(), 1);

    EXPECT_EQ(mw->settings.shooter_name, "Anna");
    EXPECT_EQ(mw->settings.club_name, "Club");
    EXPECT_EQ(mw->settings.series, "M");
    EXPECT_EQ(mw->settings.match_discipline, "airrifle");
    EXPECT_EQ(mw->settings.match_shots, 60);
    EXPECT_EQ(mw->discipline, "airrifle");
    EXPECT_FALSE(mw->settings.airrifle_decimals);
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::START_IP_MATCH);
    ASSERT_TRUE(master.wait_for_count(1));  // the final status

    // Not saved: the file still has the old name.
    EXPECT_EQ(Settings_data(dir.data_dir()).shooter_name, "John Shooter");
}

// The "debug" command saves whatever "init" left in memory: a carriage return or a line feed
// look-alike in a name must not shift the lines of the settings file.
TEST_F(Applier, init_with_control_characters_reads_back_from_the_settings_file_field_by_field) {
    handle_message(*link,
                   "3\ninit\nAnna\r\x1b[1mBold\nClub\r\nairrifle\nM\x0b\x7f\nOFF\n60\nmessage end");
    ui.drain();
    Settings_data& saved = mw->settings;
    // Values placed in further fields of the file, so that a line shifted by a name would show up
    // in the comparison below.
    saved.brightness = 200;
    saved.timer = true;
    saved.accept_only_master_address = true;
    saved.debug_mode();

    // A new object on the same directory takes its values from the file just written, not from
    // memory.
    const Settings_data read(dir.data_dir());
    const std::string r = "\xEF\xBF\xBD";
    // The carriage return and the escape byte are replaced one for one, while "[1m" stays as
    // ordinary text.
    EXPECT_EQ(read.shooter_name, "Anna" + r + r + "[1mBold");
    EXPECT_EQ(read.club_name, "Club" + r);
    EXPECT_EQ(read.series, "M" + r + r);
    EXPECT_EQ(read.airpistol_decimals, saved.airpistol_decimals);
    EXPECT_EQ(read.airrifle_decimals, saved.airrifle_decimals);
    EXPECT_EQ(read.voice, saved.voice);
    EXPECT_EQ(read.shooter_name, saved.shooter_name);
    EXPECT_EQ(read.club_name, saved.club_name);
    EXPECT_EQ(read.backupfile, saved.backupfile);
    EXPECT_EQ(read.series, saved.series);
    EXPECT_EQ(read.brightness, 200);
    // Memory holds the loopback address at this point, so this shows that saving left the file's
    // own master address in place.
    EXPECT_EQ(read.master_ip_address, "192.168.1.100");  // as the file had it
    EXPECT_EQ(read.allow_ip, saved.allow_ip);
    EXPECT_EQ(read.lane, 3);
    EXPECT_EQ(read.band_move_airpistol, saved.band_move_airpistol);
    EXPECT_EQ(read.factory_mode, saved.factory_mode);
    EXPECT_DOUBLE_EQ(read.scale, saved.scale);
    EXPECT_EQ(read.sensitivity, saved.sensitivity);
    EXPECT_TRUE(read.timer);
    EXPECT_EQ(read.use_same_treshold, saved.use_same_treshold);
    EXPECT_TRUE(read.accept_only_master_address);
}

TEST_F(Applier, init_decimals_word_sets_only_its_disciplines_flag) {
    struct Case {
        const char* discipline;
        const char* word;
        // A pointer to member lets one loop check a different flag for each row.
        bool Settings_data::*flag;
        bool expected;
    };
    // The words are case-sensitive: "on" in the last row matches neither ON nor OFF, so the flag
    // keeps its earlier value.
    const Case cases[] = {
        {"airpistol", "ON", &Settings_data::airpistol_decimals, true},
        {"airrifle", "OFF", &Settings_data::airrifle_decimals, false},
        {"50m_rifle", "OFF", &Settings_data::smallbore_rifle_decimals, false},
        {"50m_3positions", "ON", &Settings_data::smallbore_rifle_3positions_decimals, true},
        {"airrifle", "on", &Settings_data::airrifle_decimals, true},  // unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discipline) + " " + c.word);
        Settings_data& s = mw->settings;
        const Settings_data before = s;
        // Called directly instead of through handle_message, so there is no queue to drain.
        apply_init_message({"A", "B", c.discipline, "M", c.word, 40}, *mw);
        EXPECT_EQ(s.*c.flag, c.expected);
        for (auto other : {&Settings_data::airpistol_decimals, &Settings_data::airrifle_decimals,
                           &Settings_data::smallbore_rifle_decimals,
                           &Settings_data::smallbore_rifle_3positions_decimals}) {
            if (other != c.flag) {
                EXPECT_EQ(s.*other, before.*other);
            }
        }
        // Undoes the row. Without this, the "airrifle" OFF row would leave its flag false, and the
        // last row, which expects the untouched value true, would fail.
        s = before;
    }
}

TEST_F(Applier, bad_init_stores_nothing_and_sends_no_final_status) {
    handle_message(*link, "3\ninit\nAnna\nClub\nairrifle\nM\nOFF\nsixty\nmessage end");
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);
    // Even the second before the final status is skipped, so the message ends at the parser.
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(master.wait_for_count(1, std::chrono::milliseconds(200)));
}

TEST_F(Applier, light_reaches_the_target_through_the_ui_thread) {
    handle_message(*link, "3\nlight\n50\nmessage end");
    EXPECT_TRUE(light.sent.empty());
    EXPECT_EQ(mw->settings.brightness, 120);

    // Draining on another thread gives the light a thread id that differs from the one that ran
    // handle_message.
    std::thread ui_thread([&] { ui.drain(); });
    // Read before join(), because a joined thread only returns the id that stands for no thread.
    const auto ui_id = ui_thread.get_id();
    ui_thread.join();

    // 50 percent reaches the light as 128, and the same value is stored as the brightness.
    EXPECT_EQ(light.sent, std::vector<int>{128});
    EXPECT_EQ(light.threads, std::vector<std::thread::id>{ui_id});
    EXPECT_EQ(mw->settings.brightness, 128);
    ASSERT_TRUE(master.wait_for_count(1));
}

TEST_F(Applier, light_out_of_range_sends_nothing_and_no_status) {
    // Two numbers just or clearly outside 0 to 100, and one word that is no number.
    for (const char* value : {"101", "-5", "half"}) {
        handle_message(*link, std::string("3\nlight\n") + value + "\nmessage end");
    }
    EXPECT_EQ(ui.drain(), 0);
    EXPECT_TRUE(light.sent.empty());
    EXPECT_FALSE(master.wait_for_count(1, std::chrono::milliseconds(200)));
}

TEST_F(Applier, all_shots_reply_reads_one_snapshot_of_the_session) {
    // Positions are sent with one decimal: -3.24 becomes -3.2 and 41.06 becomes 41.1. The second
    // shot has no position, and the reply repeats that of the shot before it, so each shot still
    // takes three lines.
    session.shots.shots = {
        {10.4, std::array{-3.24, 41.06}}, {0.0, std::nullopt}, {9.7, std::array{1.0, 2.0}}};
    handle_message(*link, "3\nsend all shots\nmessage end");
    // This reply's delay is 0.2 s times lane 3.
    EXPECT_DOUBLE_EQ(waits.at(0), 0.6);
    ASSERT_TRUE(master.wait_for_count(2));
    EXPECT_EQ(master.texts()[0],
              "3\nall shots\n10.4\n-3.2\n41.1\n0.0\n-3.2\n41.1\n9.7\n1.0\n2.0\nmessage end");
}

TEST_F(Applier, failed_all_shots_reply_ends_the_message_without_status) {
    testing::ConsoleCapture console;
    Settings_data nowhere = mw->settings;
    // Nobody listens on a port that was just found free, so the connection is refused.
    nowhere.port_out = testing::TestRangeMaster::free_tcp_port();
    link->apply_settings(nowhere);
    handle_message(*link, "3\nsend all shots\nmessage end");
    ASSERT_EQ(waits.size(), 1u);  // no 1 s wait for a final status
    EXPECT_DOUBLE_EQ(waits[0], 0.6);
    EXPECT_TRUE(console.contains("refused"));
}

TEST_F(Applier, failed_call_in_still_acks_and_reports_status) {
    Settings_data nowhere = mw->settings;
    nowhere.port_out = testing::TestRangeMaster::free_tcp_port();
    link->apply_settings(nowhere);
    testing::ConsoleCapture console;
    handle_message(*link, "3\nping\nmessage end");
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::ACK);
    // The same three waits as with a reachable master: a failed call-in does not end the message,
    // whereas a failed all-shots reply does.
    EXPECT_EQ(waits.size(), 3u);
}

TEST_F(Applier, no_open_session_lists_no_shots) {
    // A null source is allowed and stands for no open session; the reply keeps its heading and its
    // end with nothing between.
    link->shots().set_source(nullptr);
    handle_message(*link, "3\nsend all shots\nmessage end");
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.texts()[0], "3\nall shots\nmessage end");
}

}  // namespace
}  // namespace halvik
