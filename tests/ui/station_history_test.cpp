// The station's history: a session archived on start goes into the history file, a discarded
// one does not, and a finished session that the history could not take before is written on
// the next start.

#include "history/history_database.h"
#include "ui/station_journal_fixture.h"

namespace halvik::testing {
namespace {

class StationHistory : public StationWithJournal {
  protected:
    // Three counted shots and a sighter of a pistol match, ended or not.
    void leave_session(const std::string& id, std::optional<SessionEnd> end) {
        SessionJournal journal = journal_in_data_dir();
        JournalStart start;
        start.id = id;
        start.started = 1798000000;
        start.discipline = "airpistol";
        start.shooter = "Ann Berg";
        start.date = "14-Mar-2026";
        start.phase = AppStatus::MATCH_WAIT_SIGHTERS;
        journal.begin(start);
        JournalShot sighter;
        sighter.kind = JournalShotKind::sighter;
        sighter.score = 8;
        journal.record(sighter);
        journal.record(JournalPhase{AppStatus::MATCH, 0, false});
        record_three_shots(journal);
        if (end) journal.end(*end);
    }

    std::vector<HistorySession> history() {
        const auto file = dir.data_dir() / kHistoryFileName;
        if (!std::filesystem::exists(file)) return {};
        return HistoryDatabase(file).sessions();
    }
};

TEST_F(StationHistory,
       a_session_kept_as_an_archive_on_start_is_in_the_history_and_a_discarded_one_not) {
    leave_session("aaaaaaaaaaaaaaaa", std::nullopt);
    prompter.choices = {2};  // discard
    make_station().offer_recorded_session();
    EXPECT_TRUE(history().empty());

    station.reset();
    leave_session("bbbbbbbbbbbbbbbb", std::nullopt);
    prompter.choices = {1};  // keep as an archive
    Station& s = make_station();
    s.offer_recorded_session();
    const auto sessions = history();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].key, "bbbbbbbbbbbbbbbb");
    EXPECT_EQ(sessions[0].shooter, "Ann Berg");
    EXPECT_EQ(sessions[0].kind, SessionKind::standalone_match);
    EXPECT_EQ(sessions[0].shots_counted, 3);
    EXPECT_DOUBLE_EQ(sessions[0].total, 27);
    EXPECT_EQ(HistoryDatabase(s.history_file()).shots(sessions[0].id).size(), 4u);
}

TEST_F(StationHistory, a_finished_session_left_in_the_journal_is_written_on_start) {
    leave_session("cccccccccccccccc", SessionEnd::cleared);  // its hand-over failed back then
    make_station().offer_recorded_session();
    EXPECT_TRUE(prompter.asked.empty());  // a cleared session is not offered for resuming
    const auto sessions = history();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].key, "cccccccccccccccc");
}

}  // namespace
}  // namespace halvik::testing
