// The shooting window's sessions in the history: each way of finishing writes the session as
// the window showed it, and a locked history file never stops the shooting.

#include <gtest/gtest.h>

#include "history/history_database.h"
#include "history/recorded_history.h"
#include "session/general_match_fakes.h"
#include "sqlite/sqlite_connection.h"

namespace halvik::testing {
namespace {

// A station whose finished sessions pass through a real journal file into a real history file,
// both in its data folder.
struct HistoryStation : ShootingStation {
    HistoryStation() {
        services.journal = &journal;
        journal.set_store(&store);
    }
    // Opens the file anew on each call, so the tests see what was written and not what the store
    // remembers.
    std::vector<HistorySession> history() { return HistoryDatabase(store.file()).sessions(); }
    // Two hits and a miss, five seconds apart on the fake clock, so a session spans ten seconds
    // from first shot to last.
    void shoot_three() {
        open();
        shoot(10.4, 1.0);  // an inner ten
        clock.advance(5);
        shoot(9.2);
        clock.advance(5);
        miss();
    }

    SessionJournal journal{journal_file_sink(data.data_dir() / kJournalFileName),
                           &main.write_failures};
    HistoryStore store{data.data_dir() / kHistoryFileName};
};

TEST(ShootingHistory, a_session_cleared_at_quit_or_by_reset_is_in_the_history_as_shown) {
    HistoryStation station;
    station.main.settings.shooter_name = "Anna Example";
    station.shoot_three();
    // Taken while the session still stands, since quitting clears it.
    const double total = station.session().total_score;
    station.prompter.choices = {1};  // clear them
    station.window().on_button(Button::Quit);
    ASSERT_TRUE(station.window().closed());

    auto sessions = station.history();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].shooter, "Anna Example");
    EXPECT_EQ(sessions[0].discipline, "airrifle");
    EXPECT_EQ(sessions[0].kind, SessionKind::practice);
    // The miss counts as a shot: two hits and one miss make 3.
    EXPECT_EQ(sessions[0].shots_counted, 3);
    EXPECT_DOUBLE_EQ(sessions[0].total, total);
    EXPECT_EQ(sessions[0].inner_tens, 1);
    EXPECT_EQ(sessions[0].start_time, ShootingStation::kNoonOf14March2026);
    EXPECT_EQ(sessions[0].end_time, ShootingStation::kNoonOf14March2026 + 10);
    const auto shots = HistoryDatabase(station.store.file()).shots(sessions[0].id);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].x, 10.4);
    EXPECT_EQ(shots[2].kind, "miss");

    station.shoot_three();
    station.prompter.confirmations = {true};
    station.window().on_button(Button::Reset);
    sessions = station.history();
    ASSERT_EQ(sessions.size(), 2u);
    // The same three shots fired again are a session of their own, not a duplicate to be dropped.
    EXPECT_NE(sessions[0].key, sessions[1].key);
}

TEST(ShootingHistory, a_locked_history_is_told_once_and_written_when_it_is_free_again) {
    HistoryStation station;
    station.history();  // the file exists
    {
        SqliteConnection other(station.store.file());
        // Takes SQLite's write lock at once, before any write, and keeps it until the ROLLBACK
        // below.
        other.exec("BEGIN IMMEDIATE");
        station.shoot_three();
        station.prompter.confirmations = {true};
        station.window().on_button(Button::Reset);  // the next window opens all the same
        EXPECT_EQ(station.windows.size(), 2u);
        // rfind from position 0 matches only at the start; the reason after the prefix may vary.
        EXPECT_EQ(station.views[0]->status_text.rfind("History not saved: ", 0), 0u)
            << station.views[0]->status_text;
        station.shoot(10.1);  // shooting goes on in the new window
        // Only the finished session is held; the shot just fired belongs to one still open.
        EXPECT_EQ(station.journal.held(), 1u);
        other.exec("ROLLBACK");
    }
    station.prompter.confirmations = {true};
    // This finish finds the file free and brings the held session in along with its own.
    station.window().on_button(Button::Reset);
    const auto sessions = station.history();
    ASSERT_EQ(sessions.size(), 2u);  // the held one, then the new window's
    EXPECT_EQ(sessions[0].shots_counted, 3);
    EXPECT_EQ(sessions[1].shots_counted, 1);
    EXPECT_EQ(station.journal.held(), 0u);
}

}  // namespace
}  // namespace halvik::testing
