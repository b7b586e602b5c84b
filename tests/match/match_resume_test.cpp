// A match resumed from the journal after a crash: a standalone match comes back in its phase
// with its clock stopped until the shooter continues; a range master's match comes back in its
// phase with every shot for "send all shots", and the master goes on with it.

#include "match_scenario_fixture.h"
#include "session/session_journal.h"

namespace halvik::testing {
namespace {

struct JournalledMatch : MatchScenario {
    explicit JournalledMatch(std::optional<std::filesystem::path> file = std::nullopt)
        : journal(journal_file_sink(file.value_or(data.data_dir() / kJournalFileName)),
                  &main.write_failures) {
        services.journal = &journal;
    }
    std::filesystem::path file() const { return data.data_dir() / kJournalFileName; }

    // What the station does on "Resume": the window opens as the session first opened.
    void resume_from(const std::filesystem::path& journal_file) {
        const auto recorded = read_journal(journal_file);
        ASSERT_TRUE(recorded && recorded->resumable());
        const JournalStart& start = recorded->start;
        main.settings.match_discipline = start.match_discipline;
        main.settings.match_shots = start.match_shots;
        main.settings.match_time = start.match_time;
        main.settings.sighter_time = start.sighter_time;
        main.discipline = start.discipline;
        main.decimals = start.decimals;
        main.status = start.phase;
        resume_with = std::make_shared<const RecordedSession>(*recorded);
        open(reopen_with);
        resume_with.reset();
    }

    SessionJournal journal;
};

TEST(MatchResume, standalone_match_comes_back_in_its_phase_with_the_clock_stopped) {
    JournalledMatch before;
    before.standalone_match_running("AIRPISTOL 60 shots - 1h 15min");
    before.run_for(100);
    before.shots(4);
    const std::vector<double> scores = before.session().all_shots;
    const int elapsed = before.elapsed();

    JournalledMatch after(before.file());
    after.resume_from(before.file());
    EXPECT_EQ(after.status(), AppStatus::MATCH);
    EXPECT_EQ(after.session().all_shots, scores);
    EXPECT_FALSE(after.session().sighters);
    EXPECT_FALSE(after.view().shown(Element::StartSightersButton));
    EXPECT_FALSE(after.view().shown(Element::StartMatchButton));
    EXPECT_EQ(after.view().status_text, "Clock paused: press SPACE to continue");

    after.run_for(30);  // the shooter gets ready again: the match time stands still
    EXPECT_EQ(after.elapsed(), elapsed);
    const std::string paused_time = after.view().text(Element::Time);
    after.window().on_key("space");
    EXPECT_FALSE(after.window().clock_paused());
    after.run_for(5);
    EXPECT_EQ(after.elapsed(), elapsed + 5);
    EXPECT_NE(after.view().text(Element::Time), paused_time);
    after.shot();
    EXPECT_EQ(after.counted(), 5);
    EXPECT_EQ(read_journal(before.file())->counted_shots(), 5);
}

// The match's sighting shots are wiped from the session when the match starts; the coach's
// view keeps them (less one removed), and a resume brings them back for key "S", uncounted.
TEST(MatchResume, the_sighters_of_the_match_are_kept_across_a_resume) {
    JournalledMatch before;
    before.open_standalone("AIRPISTOL 60 shots - 1h 15min");
    before.press(Button::StartSighters);
    for (const double x : {2.0, -3.0, 4.5, 6.0}) before.shot(x, 1.5);
    before.prompter.texts = {std::string("2")};
    before.window().on_key("X");  // a removed sighter is not kept either
    before.press(Button::EndSighters);
    before.press(Button::StartMatch);
    before.shots(2);
    const ShotList sighters = before.window().kept_sighters();
    ASSERT_EQ(sighters.size(), 3U);
    for (const auto& shot : sighters) EXPECT_GT(shot[0], 0) << "the removed one at x -3";

    JournalledMatch after(before.file());
    after.resume_from(before.file());
    EXPECT_EQ(after.window().kept_sighters(), sighters);
    EXPECT_EQ(after.counted(), 2);
    after.window().on_key("S");
    EXPECT_TRUE(after.window().sighters_view());
    EXPECT_TRUE(after.view().shown(Element::SighterMark));
    EXPECT_EQ(after.counted(), 2);  // shown, never counted
}

TEST(MatchResume, range_master_match_comes_back_with_every_shot_for_send_all_shots) {
    JournalledMatch before;
    before.remote_match_running("airpistol", 10);
    before.shots(3);
    before.fire_late();
    before.next_tick();
    const ShotSnapshot shown = before.session().shot_snapshot();
    ASSERT_EQ(shown.shots.size(), 4U);

    JournalledMatch after(before.file());
    after.main.settings.allow_ip = true;
    after.resume_from(before.file());
    EXPECT_EQ(after.status(), AppStatus::IP_MATCH);
    EXPECT_FALSE(after.window().clock_paused());  // the master runs this clock
    const ShotSnapshot resumed = after.session().shot_snapshot();
    ASSERT_EQ(resumed.shots.size(), shown.shots.size());
    for (std::size_t i = 0; i < shown.shots.size(); ++i) {
        EXPECT_EQ(resumed.shots[i].score, shown.shots[i].score) << i;
        EXPECT_EQ(resumed.shots[i].position, shown.shots[i].position) << i;
    }
    EXPECT_TRUE(after.uploader.uploads.empty());  // resuming sends nothing again

    after.shot();
    EXPECT_EQ(after.session().shot_snapshot().shots.size(), 5U);
    after.command_tick(ListenerCommand::STOP_MATCH);
    EXPECT_EQ(after.status(), AppStatus::IP_MATCH_ENDED);
}

}  // namespace
}  // namespace halvik::testing
