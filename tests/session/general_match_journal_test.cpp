// The shooting window and its journal: each way of finishing a session, the questions before
// shots are lost (and the paths that do not ask), and a session resumed with everything it
// showed, once.

#include <gtest/gtest.h>

#include "session/general_match_fakes.h"
#include "session/session_journal.h"
#include "support/console_capture.h"

namespace halvik::testing {
namespace {

// A shooting station whose windows journal into the data directory.
struct JournalledStation : ShootingStation {
    JournalledStation() { services.journal = &journal; }
    std::filesystem::path file() const { return data.data_dir() / kJournalFileName; }
    std::optional<RecordedSession> recorded() const { return read_journal(file()); }

    SessionJournal journal{journal_file_sink(data.data_dir() / kJournalFileName),
                           &main.write_failures};
};

void shoot_three(JournalledStation& station) {
    station.open();
    station.shoot(10.4, 1.0);  // an inner ten
    station.clock.advance(5);
    station.shoot(9.2);
    station.clock.advance(5);
    station.miss();
}

// The start line names the master that opened a remote match (an address the station learnt
// from the network and keeps out of its settings file); other sessions name none.
TEST(SessionJournalStart, a_remote_match_records_its_master_and_other_sessions_none) {
    const std::pair<AppStatus, std::string> cases[] = {
        {AppStatus::IP_MATCH_WAIT_SIGHTERS, "10.1.2.3"},
        {AppStatus::MATCH_WAIT_SIGHTERS, ""},
        {AppStatus::PRACTISE, ""},
    };
    for (const auto& [status, master] : cases) {
        SCOPED_TRACE(std::string(to_string(status)));
        JournalledStation station;
        station.main.status = status;
        station.main.settings.master_ip_address = "10.1.2.3";
        station.open();
        const auto recorded = station.recorded();
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->start.master_address, master);
    }
}

TEST(SessionLifecycle, quit_keeps_clears_or_cancels) {
    struct Case {
        std::optional<int> answer;
        bool closed;
        std::optional<SessionEnd> end;
    };
    const std::vector<Case> cases{
        {0, true, SessionEnd::kept},
        {1, true, SessionEnd::cleared},
        {2, false, std::nullopt},
        {std::nullopt, false, std::nullopt},  // the question closed without an answer
    };
    for (const auto& c : cases) {
        JournalledStation station;
        shoot_three(station);
        station.prompter.choices = {c.answer};
        station.window().on_button(Button::Quit);
        EXPECT_EQ(station.prompter.asked.back(),
                  "Quit|Quit:|keep 3 shots for next time|clear them|cancel");
        EXPECT_EQ(station.window().closed(), c.closed);
        const auto recorded = station.recorded();
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->end, c.end);
        EXPECT_EQ(recorded->counted_shots(), 3);
        EXPECT_EQ(recorded->resumable(), c.end != SessionEnd::cleared);
        if (!c.closed) {
            station.shoot(8.5);  // still shooting, still journalled
            EXPECT_EQ(station.recorded()->counted_shots(), 4);
        }
    }
}

TEST(SessionLifecycle, reset_and_key_d_ask_first_and_clear_only_when_confirmed) {
    for (const bool by_key : {false, true}) {
        JournalledStation station;
        shoot_three(station);
        auto press = [&] {
            if (by_key) {
                station.window().on_key("D");
            } else {
                station.window().on_button(Button::Reset);
            }
        };
        station.prompter.confirmations = {false};
        press();
        EXPECT_EQ(station.prompter.asked.back(), "Reset|Reset and clear 3 shots?");
        EXPECT_FALSE(station.window().closed());
        EXPECT_FALSE(station.main.settings.debug);
        EXPECT_EQ(station.windows.size(), 1U);

        station.prompter.confirmations = {true};
        press();
        ASSERT_EQ(station.windows.size(), 2U);
        EXPECT_EQ(station.main.settings.debug, by_key);
        const auto recorded = station.recorded();  // the new window's empty session
        ASSERT_TRUE(recorded);
        EXPECT_FALSE(recorded->resumable());
        EXPECT_EQ(recorded->counted_shots(), 0);

        const auto asked = station.prompter.asked.size();
        press();  // no counted shots: nothing to ask
        EXPECT_EQ(station.prompter.asked.size(), asked);
        EXPECT_EQ(station.windows.size(), 3U);
    }
}

TEST(SessionLifecycle, range_master_reset_and_center_group_do_not_ask) {
    {
        JournalledStation station;
        shoot_three(station);
        station.window().close();  // the range master's reset
        EXPECT_TRUE(station.window().closed());
        EXPECT_TRUE(station.prompter.asked.empty());
        EXPECT_EQ(station.recorded()->end, SessionEnd::cleared);
    }
    {
        JournalledStation station;
        station.main.settings.bullet_test_mode = true;
        station.reopen_with = {};
        station.open();
        station.shoot(10.2);
        station.shoot(9.8);
        station.window().on_button(Button::CenterGroup);
        EXPECT_TRUE(station.prompter.asked.empty());
        ASSERT_EQ(station.windows.size(), 2U);
        // The reprinted shots are the new session's, in its journal.
        const auto recorded = station.recorded();
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->counted_shots(), 2);
        EXPECT_FALSE(recorded->end);
    }
}

// A journal on a disk without room.
class FullDisk : public JournalSink {
  public:
    void append(const std::string&) override { throw JournalWriteError("No space left on device"); }
    void replace(const std::string&) override {
        throw JournalWriteError("No space left on device");
    }
};

TEST(SessionLifecycle, a_journal_that_cannot_be_written_is_told_once_in_the_window) {
    ShootingStation station;
    ConsoleCapture console;
    SessionJournal journal(std::make_unique<FullDisk>(), &station.main.write_failures);
    station.services.journal = &journal;
    station.open();
    EXPECT_EQ(station.view().status_text, "Session journal not saved: No space left on device");
    station.window().set_status("Ready", "green");
    station.shoot(10.2);
    station.shoot(9.1);
    EXPECT_EQ(station.view().status_text, "Ready");  // told once per session
    EXPECT_EQ(station.session().all_shots, (std::vector<double>{10, 9}));
    EXPECT_EQ(station.view().text(Element::Total), "19");
}

TEST(SessionResume, the_window_comes_back_with_every_shot_string_total_and_inner_ten) {
    JournalledStation before;
    before.open();
    for (int i = 0; i < 12; ++i) {
        before.shoot(7.5 + 0.25 * i, i % 4 == 0 ? 1.0 : -1.0);
        before.clock.advance(3);
    }
    before.miss();
    before.window().practise_sighter();  // sighters on: drawn, not counted
    before.shoot(10.9);
    before.window().practise_sighter();
    before.prompter.texts = {std::string("3")};
    before.window().on_key("X");  // shot 3 removed
    before.shoot(10.1, 1.0);
    const Session& old = before.session();
    const std::vector<ScoreCell> cells = before.view().cells;
    const std::vector<double> timestamps = before.window().timestamps();
    const ShotList sighters = before.window().kept_sighters();
    ASSERT_EQ(sighters.size(), 1U);

    // The station was killed here. The next start resumes from the journal alone.
    JournalledStation after;
    const auto recorded = read_journal(before.file());
    ASSERT_TRUE(recorded && recorded->resumable());
    after.resume_with = std::make_shared<const RecordedSession>(*recorded);
    SessionJournal continued(journal_file_sink(before.file()), &after.main.write_failures);
    after.services.journal = &continued;
    ConsoleCapture console;
    after.open();
    const Session& now = after.session();
    EXPECT_EQ(now.all_shots, old.all_shots);
    EXPECT_EQ(now.all_shots_decimals, old.all_shots_decimals);
    EXPECT_EQ(now.shots, old.shots);
    EXPECT_EQ(now.series, old.series);
    EXPECT_EQ(now.current_string, old.current_string);
    EXPECT_EQ(now.total_score, old.total_score);
    EXPECT_EQ(now.inner_ten_list, old.inner_ten_list);
    EXPECT_EQ(now.inner_tens, old.inner_tens);
    EXPECT_EQ(now.shot_counter, old.shot_counter);
    EXPECT_EQ(now.raw.size(), 0U);  // the fixture records no frames
    EXPECT_EQ(after.window().timestamps(), timestamps);
    EXPECT_EQ(after.window().kept_sighters(), sighters);
    ASSERT_EQ(after.view().cells.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(after.view().cells[i].text, cells[i].text) << "cell " << i;
    }
    EXPECT_EQ(after.view().text(Element::Total), before.view().text(Element::Total));
    EXPECT_EQ(after.view().text(Element::InnerTens), before.view().text(Element::InnerTens));
    EXPECT_EQ(after.view().text(Element::ShotCounter), before.view().text(Element::ShotCounter));
    EXPECT_EQ(after.view().status_text, "Session resumed");
    EXPECT_TRUE(after.uploader.uploads.empty());   // nothing is sent again
    EXPECT_FALSE(console.contains("journalled"));  // every score came out as it was

    // The resumed session goes on in the same journal, and ends there once.
    after.shoot(9.0);
    auto again = read_journal(before.file());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->counted_shots(), recorded->counted_shots() + 1);
    after.prompter.choices = {1};
    after.window().on_button(Button::Quit);
    EXPECT_FALSE(read_journal(before.file())->resumable());
}

}  // namespace
}  // namespace halvik::testing
