/*
 * Builds result lists from stored matches and checks them as CSV text and as a PDF read back from
 * disk. The fixture fills an in-memory store with three shooters in two disciplines, two of them
 * tied on total and inner tens, and with an outdated match that must not count. A list is made for
 * one relay or for the whole event, then handed to either writer.
 */
#include "range_control/result_lists.h"

#include <gtest/gtest.h>

#include "range_control/sqlite_store.h"
#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik::range {
namespace {

class ResultListsTest : public ::testing::Test {
  protected:
    ResultListsTest() {
        event = store.open_event("Club evening");
        // Lane 4 was sent a second "init": only its latest match counts.
        const long long old_per = store.add_match(event, per, "t0");
        // Three inner tens make 30, which would put Per ahead of Anna's 29 if this match were
        // still counted.
        shoot(old_per, {{10, true}, {10, true}, {10, true}});
        shoot(store.add_match(event, anna, "t1"), {{10, true}, {9, false}, {10, false}});
        shoot(store.add_match(event, per, "t1"), {{10, true}, {10, false}, {9, false}});
        shoot(store.add_match(event, cai, "t2"), {{8, false}});
    }
    // Numbers the shots from 1 in the order given. Score text and position are the same for all of
    // them, so the lists under test rest on the counted value, the inner flag and the shot order.
    void shoot(long long match, const std::vector<std::pair<double, bool>>& shots) {
        int number = 0;
        for (const auto& [counted, inner] : shots) {
            store.add_shot(
                {match, ++number, "x", counted, counted, 0, 0, inner, false, "upload", "t"});
        }
    }
    SqliteStore store{":memory:"};
    long long event = 0;
    // The comma in the club name makes the CSV writer put quotes around the field.
    const StartEntry anna{1, 3, "Anna", "North, East", "airrifle", "M", false, 3};
    const StartEntry per{1, 4, "Per", "Club", "airrifle", "M", false, 3};
    const StartEntry cai{2, 3, "Cai", "Club", "airpistol", "W", false, 1};
};

TEST_F(ResultListsTest, a_relay_and_an_event_are_ranked_and_written_as_csv) {
    // Equal totals and inner tens, one string each: the later shots decide, Anna's last 10
    // against Per's 9.
    const std::string header =
        "place,relay,lane,shooter,club,discipline,series,shots,total,inner_tens,strings\n";
    EXPECT_EQ(result_list_csv(relay_result_list(store, event, "Club evening", 1)),
              header +
                  "1,1,3,Anna,\"North, East\",airrifle,M,3,29,1,29\n"
                  "2,1,4,Per,Club,airrifle,M,3,29,1,29\n");
    // The event ranks each discipline on its own.
    const ResultList all = event_result_list(store, event, "Club evening");
    // Pistol comes before rifle although its shooter is in the later relay, and places start from
    // 1 in each group.
    ASSERT_EQ(all.groups.size(), 2U);
    EXPECT_EQ(all.groups[0].discipline, "airpistol");
    EXPECT_EQ(result_list_csv(all), header +
                                        "1,2,3,Cai,Club,airpistol,W,1,8,0,8\n"
                                        "1,1,3,Anna,\"North, East\",airrifle,M,3,29,1,29\n"
                                        "2,1,4,Per,Club,airrifle,M,3,29,1,29\n");
    // A relay without matches gives a list without groups.
    EXPECT_TRUE(relay_result_list(store, event, "Club evening", 3).groups.empty());
}

TEST_F(ResultListsTest, the_pdf_has_a_row_per_shooter_under_its_discipline_and_runs_on) {
    halvik::testing::TempDataDir dir;
    const auto file = dir.root() / "event.pdf";
    write_result_list_pdf(event_result_list(store, event, "Club evening"), file);
    const halvik::testing::PdfProbe probe(file);
    ASSERT_EQ(probe.pages(), 1);
    const auto anna_word = probe.find(1, "Anna");
    ASSERT_TRUE(anna_word);
    // The row leaves out the discipline, which stands above it as a heading; the club's comma
    // needs no quotes here.
    EXPECT_EQ(probe.line_at(1, anna_word->baseline), "1. 1 3 Anna North, East 3 29 1 29");
    const auto pistol = probe.find(1, "airpistol");
    const auto rifle = probe.find(1, "airrifle");
    const auto cai_word = probe.find(1, "Cai");
    ASSERT_TRUE(pistol && rifle && cai_word);
    // PDF heights grow upwards, so a greater baseline is further up the page: pistol heading, Cai,
    // rifle heading, Anna.
    EXPECT_GT(pistol->baseline, cai_word->baseline);
    EXPECT_GT(cai_word->baseline, rifle->baseline);
    EXPECT_GT(rifle->baseline, anna_word->baseline);

    // A relay longer than a page goes on to the next.
    for (int lane = 10; lane < 70; ++lane) {
        store.add_match(
            event, {5, lane, "Lane " + std::to_string(lane), "", "airrifle", "M", false, 1}, "t");
    }
    // Sixty shooters without a single shot still get their rows; lane 69, the last of them, lands
    // on page 2.
    write_result_list_pdf(relay_result_list(store, event, "Club evening", 5), file);
    const halvik::testing::PdfProbe longer(file);
    EXPECT_EQ(longer.pages(), 2);
    EXPECT_TRUE(longer.find(2, "69"));
}

}  // namespace
}  // namespace halvik::range
