// A journalled session as the history keeps it: the shots that stand after removals and
// clears, the totals, the mean radius, the kind of session and its key.

#include "history/recorded_history.h"

#include <gtest/gtest.h>

#include "journal_events.h"

namespace halvik::testing {
namespace {

// Checks what history_session makes of a journalled session, and that the key and covariance it
// relies on survive being written as text. Each session is put together in memory with recorded,
// then converted by replaying its events in order, so the place of a removal, clear or phase in
// the list matters. The later tests also send lines through the journal's encoder and decoder. No
// database is involved.
TEST(RecordedHistory, shots_stand_as_the_session_left_them) {
    JournalShot with_covariance = counted_shot(3, 10.6);
    with_covariance.covariance = CovarianceRow{0.04, 0.09, -0.01};
    const RecordedSession r =
        recorded(journal_start("k1"),
                 {journal_shot(JournalShotKind::sighter, 0, 4, 4, 7.5, 5), counted_shot(1, 9.1),
                  counted_shot(2, 10.0), JournalRemoval{1}, with_covariance,
                  journal_shot(JournalShotKind::miss, 3, 0, 0, 0, 120), counted_shot(4, 10.8)},
                 SessionEnd::cleared);
    const HistorySession s = history_session(r);

    ASSERT_EQ(s.shots.size(), 5u);  // the sighter, shots 2 and 3, the miss, shot 4
    const std::vector<std::string> kinds{"sighter", "counted", "counted", "miss", "counted"};
    // Numbers are counted afresh over the shots that stand, apart from those in the journal. The
    // sighter came in as 0 and becomes 1; after the removal, shots 2 and 3 become 1 and 2, and the
    // miss and the last shot follow as 3 and 4.
    const std::vector<int> numbers{1, 1, 2, 3, 4};
    for (std::size_t i = 0; i < s.shots.size(); ++i) {
        EXPECT_EQ(s.shots[i].seq, static_cast<int>(i) + 1);
        EXPECT_EQ(s.shots[i].kind, kinds[i]);
        EXPECT_EQ(s.shots[i].number, numbers[i]);
    }
    EXPECT_EQ(s.shots[0].string, 0);
    EXPECT_EQ(s.shots[1].x, 2.0);  // the removal took the first counted shot
    EXPECT_EQ(s.shots[2].uncertainty, (std::array<double, 3>{0.04, 0.09, -0.01}));
    EXPECT_EQ(s.shots[1].uncertainty, std::nullopt);
    EXPECT_EQ(s.shots[3].x, std::nullopt);  // a miss has no position
    EXPECT_EQ(s.shots[3].score, 0.0);

    // The miss counts as a shot with score 0, so it is in the count and the total but not in the
    // mean radius.
    EXPECT_EQ(s.shots_counted, 4);
    EXPECT_DOUBLE_EQ(s.total, 31.4);  // 10.0 + 10.6 + 0 + 10.8
    // 10.6 and 10.8 reach the 10.5 at which journal_shot sets inner; 10.0 does not.
    EXPECT_EQ(s.inner_tens, 2);
    // The counted positions are (2,0), (3,0), (4,0): mean point (3,0), distances 1, 0, 1.
    ASSERT_TRUE(s.mean_radius);
    EXPECT_NEAR(*s.mean_radius, 2.0 / 3.0, 1e-12);
    EXPECT_EQ(s.start_time, 1798000000.0);
    // The last shot's time, 30 * 4 = 120, added to the start.
    EXPECT_EQ(s.end_time, 1798000000.0 + 120);
    EXPECT_EQ(s.key, "k1");
}

TEST(RecordedHistory, a_clear_drops_the_counted_shots_and_keeps_the_sighters) {
    // A match's sighting: the session counts its shots until the match starts and clears them.
    JournalShot sighting_1 = counted_shot(1, 9.5);
    JournalShot sighting_2 = counted_shot(2, 9.8);
    // Both shots are journalled as counted but carry this flag. The one not removed comes out as a
    // sighter after the clear, where an ordinary counted shot would be dropped.
    sighting_1.kept_sighter = sighting_2.kept_sighter = true;
    const RecordedSession r =
        recorded(journal_start("k2", AppStatus::MATCH_SIGHTERS),
                 {journal_shot(JournalShotKind::sighter, 0, 1, 1, 9, 5), sighting_1, sighting_2,
                  JournalRemoval{1}, JournalClear{}, JournalPhase{AppStatus::MATCH, 0, false},
                  counted_shot(1, 10.4)});
    const HistorySession s = history_session(r);
    ASSERT_EQ(s.shots.size(), 3u);  // the removal took the first sighting shot
    EXPECT_EQ(s.shots[0].kind, "sighter");
    EXPECT_EQ(s.shots[1].kind, "sighter");
    EXPECT_EQ(s.shots[1].score, 9.8);
    // It follows the true sighter, which is number 1; the removed sighting shot leaves no gap.
    EXPECT_EQ(s.shots[1].number, 2);
    EXPECT_EQ(s.shots[2].kind, "counted");
    EXPECT_EQ(s.shots[2].score, 10.4);
    EXPECT_EQ(s.shots_counted, 1);
    // Only the 10.4 shot after the clear is in the total; the 9.8 is kept as a shot but adds
    // nothing.
    EXPECT_DOUBLE_EQ(s.total, 10.4);
}

TEST(RecordedHistory, the_kind_is_the_highest_phase_the_session_entered) {
    // A starting phase and the phases entered after it. The sessions hold no shots, so the kind
    // can come only from the phases.
    struct Case {
        AppStatus start;
        std::vector<AppStatus> phases;
        SessionKind kind;
    };
    const std::vector<Case> cases = {
        {AppStatus::PRACTISE, {}, SessionKind::practice},
        {AppStatus::PRACTISE, {AppStatus::MAIN}, SessionKind::practice},
        {AppStatus::MATCH_WAIT_SIGHTERS, {AppStatus::MATCH}, SessionKind::standalone_match},
        {AppStatus::IP_MATCH_WAIT_SIGHTERS,
         {AppStatus::IP_MATCH, AppStatus::IP_MATCH_ENDED},
         SessionKind::remote_match},
    };
    for (const Case& c : cases) {
        std::vector<JournalEvent> events;
        for (AppStatus phase : c.phases) events.push_back(JournalPhase{phase, 0, false});
        EXPECT_EQ(history_session(recorded(journal_start("k", c.start), events)).kind, c.kind)
            << to_string(c.start);
    }
}

TEST(RecordedHistory, a_journal_of_an_older_station_gets_a_key_that_stays_the_same) {
    JournalStart old = journal_start("");
    // With an empty id and a start of 0 there is nothing ready-made to use as a key, so one has to
    // be derived from the session.
    old.started = 0;
    const RecordedSession r = recorded(old, {counted_shot(1)});
    const HistorySession s = history_session(r);
    // The key from the session in memory must equal the one from its lines parsed again, or
    // handing the same session over twice would store it under two keys.
    EXPECT_EQ(s.key, recorded_session_key(parse_journal(r.lines[0] + r.lines[1]).back()));
    EXPECT_EQ(s.key.rfind("journal-", 0), 0u);
    // This other session also has no id, but differs in its start time and has no shot, so its key
    // must differ.
    EXPECT_NE(s.key, recorded_session_key(recorded(journal_start(""), {})));
    // A start of 0 means unknown and becomes an absent time, not the epoch.
    EXPECT_EQ(s.start_time, std::nullopt);
}

TEST(RecordedHistory, the_start_id_and_the_shot_covariance_survive_the_journal_line) {
    JournalShot shot = counted_shot(1);
    shot.covariance = CovarianceRow{0.25, std::numeric_limits<double>::quiet_NaN(), 1e-9};
    // The encoded line ends with one closing character, which is cut off because the decoder is
    // given the line without it.
    const auto back = decode_journal_line(
        encode_journal_line(shot).substr(0, encode_journal_line(shot).size() - 1));
    ASSERT_TRUE(back);
    const auto& covariance = std::get<JournalShot>(*back).covariance;
    ASSERT_TRUE(covariance);
    EXPECT_EQ((*covariance)[0], 0.25);
    // NaN is not equal to itself, so it needs isnan where the other two values are compared
    // directly.
    EXPECT_TRUE(std::isnan((*covariance)[1]));
    EXPECT_EQ((*covariance)[2], 1e-9);

    const std::string line = encode_journal_line(journal_start("0123456789abcdef"));
    const auto start = decode_journal_line(line.substr(0, line.size() - 1));
    ASSERT_TRUE(start);
    EXPECT_EQ(std::get<JournalStart>(*start).id, "0123456789abcdef");
    EXPECT_EQ(std::get<JournalStart>(*start).started, 1798000000.0);
    // Two calls in a row must differ, since the key is what tells one session from another.
    EXPECT_NE(new_session_key(), new_session_key());
    EXPECT_EQ(new_session_key().size(), 16u);
}

}  // namespace
}  // namespace halvik::testing
