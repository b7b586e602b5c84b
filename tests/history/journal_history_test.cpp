// The journal hands finished sessions to the history. One that the history cannot take (a
// locked, corrupt or full database) never stops the session: the failure is told once, and
// the session stays in the journal file until a later finish or start hands it over.

#include <gtest/gtest.h>

#include "core/write_failures.h"
#include "history/history_database.h"
#include "history/recorded_history.h"
#include "journal_events.h"
#include "support/full_disk.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

// The journal file in memory.
class MemorySink : public JournalSink {
  public:
    explicit MemorySink(std::string* text) : text_(text) {}
    void append(const std::string& text) override { *text_ += text; }
    void replace(const std::string& text) override { *text_ = text; }

  private:
    std::string* text_;
};

// A history that fails while `failing` is set, and records the keys it took.
class SwitchedStore : public FinishedSessionStore {
  public:
    void store(const RecordedSession& recorded) override {
        if (failing) throw HistoryError("database is locked");
        taken.push_back(recorded_session_key(recorded) + ":" +
                        std::to_string(recorded.counted_shots()));
    }
    bool failing = false;
    std::vector<std::string> taken;
};

class JournalHistory : public ::testing::Test {
  protected:
    JournalHistory() : journal_(std::make_unique<MemorySink>(&file_), &failures_) {
        failures_.set_show([this](const std::string& text) { shown_.push_back(text); });
        journal_.set_store(&store_);
    }
    void shoot_session(const std::string& id, int shots, SessionEnd how) {
        failures_.new_session();
        journal_.begin(journal_start(id));
        for (int n = 1; n <= shots; ++n) journal_.record(counted_shot(n));
        journal_.end(how);
    }
    std::vector<std::string> keys_in_file() const {
        std::vector<std::string> keys;
        for (const auto& r : parse_journal(file_)) keys.push_back(recorded_session_key(r));
        return keys;
    }

    std::string file_;
    WriteFailures failures_;
    std::vector<std::string> shown_;
    SwitchedStore store_;
    SessionJournal journal_;
};

TEST_F(JournalHistory, each_way_of_finishing_hands_the_session_over_and_a_discard_does_not) {
    shoot_session("kept", 2, SessionEnd::kept);
    shoot_session("cleared", 3, SessionEnd::cleared);
    journal_.begin(journal_start("saved"));
    journal_.record(counted_shot(1));
    journal_.saved();  // saved while it goes on, then written again when it ends
    journal_.record(counted_shot(2));
    journal_.end(SessionEnd::cleared);
    const RecordedSession crashed = recorded(journal_start("archived"), {counted_shot(1)});
    journal_.finish_recorded(crashed, SessionEnd::archived);
    journal_.finish_recorded(recorded(journal_start("discarded"), {counted_shot(1)}),
                             SessionEnd::discarded);
    EXPECT_EQ(store_.taken, (std::vector<std::string>{"kept:2", "cleared:3", "saved:1", "saved:2",
                                                      "archived:1"}));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(JournalHistory, a_window_reopened_over_unfinished_shots_goes_on_under_the_same_key) {
    journal_.begin(journal_start("first"));
    journal_.record(counted_shot(1));
    journal_.saved();
    JournalStart reopened = journal_start("second");  // the group centred: a new window
    reopened.started = 1798000999;
    journal_.begin(reopened);
    journal_.record(counted_shot(1));
    journal_.record(counted_shot(2));
    journal_.end(SessionEnd::cleared);
    EXPECT_EQ(store_.taken, (std::vector<std::string>{"first:1", "first:2"}));
    EXPECT_EQ(parse_journal(file_).back().start.started, 1798000000);
    shoot_session("third", 1, SessionEnd::cleared);  // after a finish: a session of its own
    EXPECT_EQ(store_.taken.back(), "third:1");
}

TEST_F(JournalHistory, a_failed_hand_over_is_told_once_and_kept_in_the_journal_until_it_succeeds) {
    store_.failing = true;
    shoot_session("first", 2, SessionEnd::cleared);
    failures_.new_session();
    journal_.begin(journal_start("second"));
    journal_.record(counted_shot(1));
    EXPECT_EQ(keys_in_file(), (std::vector<std::string>{"first", "second"}));
    journal_.saved();
    journal_.saved();
    // Shown once in a session, again in the next; the shooting went on.
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0], "History not saved: database is locked");
    EXPECT_EQ(journal_.held(), 2u);  // the first, and the second as it was saved

    store_.failing = false;
    journal_.record(counted_shot(2));
    journal_.end(SessionEnd::kept);  // the next finish hands over the held one, then its own
    EXPECT_EQ(store_.taken, (std::vector<std::string>{"first:2", "second:2"}));
    EXPECT_EQ(journal_.held(), 0u);
    journal_.begin(journal_start("third"));
    EXPECT_EQ(keys_in_file(), (std::vector<std::string>{"third"}));  // the file is its own again
}

TEST_F(JournalHistory, on_start_the_finished_sessions_of_the_file_are_handed_over_again) {
    store_.failing = true;
    shoot_session("a", 1, SessionEnd::cleared);
    shoot_session("b", 2, SessionEnd::cleared);
    shoot_session("c", 3, SessionEnd::kept);  // offered for resuming on the next start
    ASSERT_EQ(keys_in_file(), (std::vector<std::string>{"a", "b", "c"}));

    // The next start, with the file as the crash or the close left it.
    std::string file = file_;
    SwitchedStore store;
    SessionJournal restarted(std::make_unique<MemorySink>(&file), nullptr);
    restarted.set_store(&store);
    restarted.recover_history(parse_journal(file));
    EXPECT_EQ(store.taken, (std::vector<std::string>{"a:1", "b:2"}));
    const RecordedSession latest = parse_journal(file).back();
    ASSERT_TRUE(latest.resumable());
    restarted.adopt(latest);  // resumed: the held ones went over, the file holds this one
    ASSERT_EQ(parse_journal(file).size(), 1u);
    EXPECT_EQ(parse_journal(file)[0].counted_shots(), 3);
}

TEST_F(JournalHistory, a_history_on_a_full_disk_keeps_the_session_until_there_is_room) {
    TempDataDir dir;
    FullDisk disk(dir.root() / "disk", 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no full disk: " << disk.why_not();
    HistoryStore history(disk.folder() / kHistoryFileName);
    journal_.set_store(&history);
    shoot_session("before", 10, SessionEnd::cleared);
    disk.fill();
    journal_.begin(journal_start("full"));
    for (int n = 1; n <= 60; ++n) journal_.record(counted_shot(n));
    journal_.end(SessionEnd::cleared);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].rfind("History not saved: ", 0), 0u) << shown_[0];
    EXPECT_EQ(journal_.held(), 1u);

    std::filesystem::remove(disk.folder() / "filler");
    shoot_session("after", 1, SessionEnd::cleared);
    EXPECT_EQ(journal_.held(), 0u);
    HistoryDatabase db(history.file());
    const auto sessions = db.sessions();
    ASSERT_EQ(sessions.size(), 3u);  // nothing written before was lost
    EXPECT_EQ(sessions[1].key, "full");
    EXPECT_EQ(sessions[1].shots_counted, 60);
}

}  // namespace
}  // namespace halvik::testing
