/*
 * Checks how a ResultBook sorts reported shots into matches and counts them. A match is started
 * for a lane, stays in its sighting phase until begin_match_phase, and from then on stores uploads
 * by shot number. A station's full list is later reconciled against what was stored, filling gaps
 * and noting differences. The tests read both the book's answers and the in-memory store beneath
 * it, so a right answer with a wrong row would still fail.
 */
#include "range_control/result_book.h"

#include <gtest/gtest.h>

#include "range_control/sqlite_store.h"
#include "support/temp_data_dir.h"

namespace halvik::range {
namespace {

class ResultBookTest : public ::testing::Test {
  protected:
    // The store gives the event its id and the book must be told that id before a match can be
    // started in it.
    ResultBookTest() {
        event = store.open_event("club evening");
        book.open_event(event);
    }
    // A match whose sighting is over.
    long long started(const StartEntry& e) {
        // Without the second call the match would stay in its sighting phase and every upload
        // would come back as SIGHTER.
        const long long id = book.start_match(e, "t0");
        book.begin_match_phase(e.lane);
        return id;
    }
    // Everyone is in relay 1 with ten air rifle shots; only the lane, the name made from it and
    // the decimals vary.
    StartEntry entry(int lane, bool decimals = false) {
        return {1, lane, "Shooter " + std::to_string(lane), "Club", "airrifle", "M", decimals, 10};
    }
    // The book is built on the store and the scorer, so both must be declared before it.
    SqliteStore store{":memory:"};
    ShotScorer scorer;
    ResultBook book{store, scorer};
    long long event = 0;
};

TEST_F(ResultBookTest, a_shot_is_stored_once_in_the_match_of_the_last_init) {
    EXPECT_EQ(book.add_upload(3, 1, {"10.4", 10.4, 1.0, 1.0}, "t"), ResultBook::Outcome::NO_MATCH);
    const long long first = started(entry(3));
    EXPECT_EQ(book.add_upload(3, 1, {"10.4", 10.4, 1.0, 1.0}, "t1"), ResultBook::Outcome::STORED);
    // The time is not part of the comparison: the same score and position at t2 is a duplicate.
    // Other values under the same number are DIFFERENT; the first shot stays and the pair is
    // recorded.
    EXPECT_EQ(book.add_upload(3, 1, {"10.4", 10.4, 1.0, 1.0}, "t2"),
              ResultBook::Outcome::DUPLICATE);
    EXPECT_EQ(book.add_upload(3, 1, {"9.9", 9.9, 2.7, 0.0}, "t3"), ResultBook::Outcome::DIFFERENT);
    ASSERT_EQ(store.shots(first).size(), 1U);
    EXPECT_EQ(store.shots(first)[0].score_text, "10.4");
    ASSERT_EQ(store.differences(first).size(), 1U);
    EXPECT_EQ(store.differences(first)[0].stored, "10.4 1.0 1.0");
    EXPECT_EQ(store.differences(first)[0].reported, "9.9 2.7 0.0");

    // A new "init": the same shot number belongs to the new match.
    const long long second = started(entry(3));
    EXPECT_EQ(book.add_upload(3, 1, {"8.0", 8.0, 7.5, 0.0}, "t5"), ResultBook::Outcome::STORED);
    EXPECT_EQ(store.shots(second).size(), 1U);
    EXPECT_EQ(store.shots(first).size(), 1U);
}

TEST_F(ResultBookTest, sighters_before_the_match_are_kept_apart_and_not_compared) {
    const long long id = book.start_match(entry(3), "t0");
    // Sighters are not matched by number: the same report twice makes two sighters.
    EXPECT_EQ(book.add_upload(3, 1, {"0.0", 0.0, 20.0, 20.0}, "t1"), ResultBook::Outcome::SIGHTER);
    EXPECT_EQ(book.add_upload(3, 1, {"0.0", 0.0, 20.0, 20.0}, "t1"), ResultBook::Outcome::SIGHTER);
    // A list that arrives during sighting holds sighters, so it is flagged as such and fills
    // nothing.
    const Reconciliation r = book.reconcile(3, {{"0.0", 0.0, 20.0, 20.0}}, "t2");
    EXPECT_TRUE(r.sighting);
    EXPECT_EQ(r.filled, 0);
    EXPECT_TRUE(store.shots(id).empty());
    EXPECT_EQ(store.sighters(id), 2);
    // The station starts the match with shot 1 again.
    book.begin_match_phase(3);
    // Were the sighters kept as shots, number 1 would be taken and this upload would come back as
    // DIFFERENT.
    EXPECT_EQ(book.add_upload(3, 1, {"10.4", 10.4, 1.0, 1.0}, "t3"), ResultBook::Outcome::STORED);
    EXPECT_TRUE(store.differences(id).empty());
}

TEST_F(ResultBookTest, the_stations_list_fills_what_is_missing_and_shows_what_differs) {
    const long long id = started(entry(4));
    book.add_upload(4, 1, {"10.4", 10.4, 1.0, 1.0}, "t");
    book.add_upload(4, 3, {"9.1", 9.1, 0.0, 4.7}, "t");  // the upload of shot 2 was lost
    book.add_upload(4, 5, {"8.0", 8.0, 7.5, 0.0}, "t");  // a shot the station does not list
    // Position gives the number, so the list covers shots 1 to 3 and the store holds 1, 3 and 5.
    // Shot 1 agrees, 2 is filled in, 3 differs, and 5 is a difference with nothing reported. The
    // store ends with 1, 2, 3 and 5.
    const Reconciliation r = book.reconcile(
        4, {{"10.4", 10.4, 1.0, 1.0}, {"10.0", 10.0, 2.5, 0.0}, {"9.2", 9.2, 0.0, 4.5}}, "t9");
    EXPECT_EQ(r.filled, 1);
    ASSERT_EQ(r.differences.size(), 2U);
    EXPECT_EQ(r.differences[0].number, 3);
    EXPECT_EQ(r.differences[0].stored, "9.1 0.0 4.7");
    EXPECT_EQ(r.differences[0].reported, "9.2 0.0 4.5");
    EXPECT_EQ(r.differences[1].number, 5);
    EXPECT_EQ(r.differences[1].reported, "");
    const auto shots = store.shots(id);
    ASSERT_EQ(shots.size(), 4U);
    EXPECT_EQ(shots[1].number, 2);
    // The source tells a shot filled in from the list from one that was uploaded.
    EXPECT_EQ(shots[1].source, "all shots");
    EXPECT_EQ(shots[1].counted, 10);
    EXPECT_EQ(store.differences(id).size(), 2U);
    // Asked again, nothing more is filled.
    EXPECT_EQ(book.reconcile(4, {{"10.4", 10.4, 1.0, 1.0}}, "t10").filled, 0);
}

TEST_F(ResultBookTest, standing_and_ranking_count_as_the_station) {
    started(entry(1));
    const long long two = started(entry(2));
    started(entry(3, true));
    book.add_upload(1, 1, {"10.1", 10.1, 2.1, 0.0}, "t");  // a ten, not inner
    book.add_upload(1, 2, {"9.3", 9.3, 0.0, 4.3}, "t");
    // This shot lies about 1.98 from the centre and is still inner; lane 1's ten at 2.1 is not.
    book.add_upload(2, 1, {"10.3", 10.3, 1.4, 1.4}, "t");  // inner, doubtful
    book.add_upload(2, 2, {"9.9", 9.9, 2.7, 0.0}, "t");
    book.add_upload(3, 1, {"10.7", 10.7, 0.6, 0.0}, "t");
    book.add_upload(3, 2, {"9.3", 9.3, 0.0, 4.3}, "t");

    const Standing s = book.standing(two);
    EXPECT_EQ(s.shots, 2);
    // Without decimals the fractions are dropped, not rounded: 10.3 and 9.9 count 10 + 9.
    EXPECT_EQ(s.total, 19);
    EXPECT_EQ(s.inner_tens, 1);
    EXPECT_EQ(s.doubtful, 1);
    ASSERT_TRUE(s.last_shot);
    EXPECT_EQ(s.last_shot->score_text, "9.9");

    // Lane 3 leads with 10.7 + 9.3. Lanes 1 and 2 both have 19, and the inner ten puts lane 2
    // ahead.
    const auto ranked = book.ranking(1);
    ASSERT_EQ(ranked.size(), 3U);
    EXPECT_EQ(ranked[0].competitor.lane, 3);  // 20.0 in decimals
    EXPECT_EQ(ranked[0].competitor.total, 20.0);
    EXPECT_EQ(ranked[1].competitor.lane, 2);  // 19 with an inner ten
    EXPECT_EQ(ranked[1].place, 2);
    EXPECT_EQ(ranked[2].competitor.lane, 1);  // 19 without
    EXPECT_EQ(ranked[2].place, 3);
}

}  // namespace
}  // namespace halvik::range
