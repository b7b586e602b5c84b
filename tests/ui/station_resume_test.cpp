// The question on start when the journal holds an unfinished session: resume it, keep it as an
// archive in the data directory, or discard it; asked once whatever the answer.

#include "range_link/range_link.h"
#include "session/npz_reader.h"
#include "support/full_disk.h"
#include "ui/station_journal_fixture.h"

namespace halvik::testing {
namespace {

class StationResume : public StationWithJournal {
  protected:
    // What a crash left: a pistol match with three counted shots and a sighter; a remote one
    // when the master that opened it is given (empty: as an older station journalled it).
    void leave_unfinished_session(std::optional<std::string> remote_master = std::nullopt) {
        SessionJournal journal = journal_in_data_dir();
        const bool remote = remote_master.has_value();
        JournalStart start;
        start.discipline = "airpistol";
        start.shooter = "Ann Berg";
        start.club = "North";
        start.date = "14-Mar-2026";
        start.phase = remote ? AppStatus::IP_MATCH_WAIT_SIGHTERS : AppStatus::MATCH_WAIT_SIGHTERS;
        start.match_discipline = "airpistol";
        start.match_shots = 40;
        start.match_time = 3000;
        start.sighter_time = 900;
        start.master_address = remote_master.value_or("");
        journal.begin(start);
        journal.record(JournalPhase{remote ? AppStatus::IP_MATCH : AppStatus::MATCH, 0, false});
        record_three_shots(journal);
        JournalShot sighter;
        sighter.kind = JournalShotKind::sighter;
        sighter.number = 3;
        journal.record(sighter);
    }

    std::size_t questions() const {
        return static_cast<std::size_t>(std::count_if(
            prompter.asked.begin(), prompter.asked.end(),
            [](const std::string& q) { return q.rfind("Resuming a session|", 0) == 0; }));
    }
};

TEST_F(StationResume, resume_reopens_the_match_as_it_first_opened) {
    leave_unfinished_session();
    Station& s = make_station();
    prompter.choices = {0};
    s.offer_recorded_session();
    ASSERT_EQ(prompter.asked.size(), 1U);
    EXPECT_EQ(prompter.asked[0],
              "Resuming a session|An unfinished session was found:\nairpistol, Ann Berg, "
              "14-Mar-2026, 3 shots.|Resume|Keep as archive, start fresh|Discard");
    EXPECT_EQ(windows.events.back(), "shooting window airpistol resumed");
    const MainWindow& mw = s.mainwindow();
    EXPECT_EQ(mw.status.load(), AppStatus::MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(mw.settings.shooter_name, "Ann Berg");
    EXPECT_EQ(mw.settings.match_shots, 40);
    EXPECT_FALSE(mw.settings.is_practise);
}

// A remote match resumes with the master that opened it, an address learnt from the network:
// replies, uploads and the pinned master all go by it, and the settings file keeps its own
// address. A master fixed in the settings stays; an older journal names none.
TEST_F(StationResume, a_resumed_remote_match_goes_on_with_its_master_without_saving_it) {
    struct Case {
        std::string journalled;
        bool fixed;  // "Accept commands only from the master address"
        std::string master;
    };
    const std::string own = "127.0.0.1";  // the address the station started with
    const Case cases[] = {
        {"10.20.30.40", false, "10.20.30.40"}, {"10.20.30.40", true, own}, {"", false, own}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journalled + (c.fixed ? ", fixed" : ""));
        station.reset();
        std::filesystem::remove_all(dir.data_dir());
        leave_unfinished_session(c.journalled);
        {
            Settings_data saved(dir.data_dir());
            saved.master_ip_address = own;
            saved.accept_only_master_address = c.fixed;
            saved.save_settings();
        }
        Station& s = make_station();
        allow_remote_control(s);
        s.start_window();
        s.answer_unfinished_session(UnfinishedSessionAnswer::resume);
        s.offer_recorded_session();
        const MainWindow& mw = s.mainwindow();
        ASSERT_TRUE(is_remote_match(mw.status.load()));  // the master is pinned
        EXPECT_EQ(mw.settings.master_ip_address, c.master);
        EXPECT_EQ(s.range_link().config().master_ip_address, c.master);
        EXPECT_TRUE(s.range_link().accepts_peer(c.master, "test"));
        const std::string other = c.master == own ? "10.20.30.40" : own;
        EXPECT_FALSE(s.range_link().accepts_peer(other, "test"));
        EXPECT_EQ(Settings_data(dir.data_dir()).master_ip_address, own);
    }
}

TEST_F(StationResume, archive_or_discard_finishes_the_session_and_is_not_asked_again) {
    struct Case {
        std::optional<int> answer;
        bool archived;
    };
    for (const Case c : {Case{1, true}, Case{std::nullopt, true}, Case{2, false}}) {
        leave_unfinished_session();
        std::filesystem::remove(dir.data_dir() / "14-Mar-2026_Ann Berg.npz");
        station.reset();
        prompter.asked.clear();
        Station& s = make_station();
        prompter.choices = {c.answer};
        s.offer_recorded_session();
        EXPECT_EQ(questions(), 1U);
        const auto archive = dir.data_dir() / "14-Mar-2026_Ann Berg.npz";
        ASSERT_EQ(std::filesystem::exists(archive), c.archived);
        if (c.archived) {
            const SessionArchiveData data = read_session_archive(archive);
            EXPECT_EQ(data.scores, (std::vector<double>{10, 9, 8}));
            EXPECT_EQ(data.name, "Ann Berg");
            EXPECT_EQ(data.date, "14-Mar-2026");
            EXPECT_EQ(data.timestamps, (std::vector<double>{30, 60, 90, 0}));
            ASSERT_EQ(data.shots.size(), 3U);
            EXPECT_EQ(data.shots[0], (std::array<double, 2>{3, -3}));  // newest first
        }
        // The next start finds nothing to offer.
        station.reset();
        make_station().offer_recorded_session();
        EXPECT_EQ(questions(), 1U);
        EXPECT_EQ(std::count(windows.events.begin(), windows.events.end(),
                             "shooting window airpistol resumed"),
                  0);
    }
}

// An unattended lane answers on its command line: nothing is asked, the answer is done and one
// console line says what was done with which session; "ask" keeps the question.
TEST_F(StationResume, an_answer_given_beforehand_is_done_without_asking) {
    struct Case {
        UnfinishedSessionAnswer answer;
        std::size_t questions;
        bool resumed;
        bool archived;
        std::string line;  // the console's line about the session
    };
    const std::string session = "airpistol, Ann Berg, 14-Mar-2026, 3 shots";
    const auto archive = dir.data_dir() / "14-Mar-2026_Ann Berg.npz";
    const Case cases[] = {
        {UnfinishedSessionAnswer::ask, 1, false, false, "Unfinished session discarded"},
        {UnfinishedSessionAnswer::resume, 0, true, false,
         "Unfinished session resumed without asking (--unfinished-session=resume): " + session},
        {UnfinishedSessionAnswer::archive, 0, false, true,
         "Unfinished session kept as " + archive.string() +
             " without asking (--unfinished-session=archive): " + session},
        {UnfinishedSessionAnswer::discard, 0, false, false,
         "Unfinished session discarded without asking (--unfinished-session=discard): " + session},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unfinished_session_answer_name(c.answer));
        station.reset();
        std::filesystem::remove_all(dir.data_dir());
        leave_unfinished_session();
        prompter.asked.clear();
        prompter.choices = {2};  // the shooter who is asked discards
        windows.events.clear();
        const std::size_t lines_before = console.lines().size();
        Station& s = make_station();
        s.answer_unfinished_session(c.answer);
        s.offer_recorded_session();
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(std::count(windows.events.begin(), windows.events.end(),
                             "shooting window airpistol resumed"),
                  c.resumed ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(archive), c.archived);
        std::vector<std::string> said;
        for (std::size_t i = lines_before; i < console.lines().size(); ++i) {
            const std::string& line = console.lines()[i];
            if (line.rfind("Unfinished session", 0) == 0) said.push_back(line);
        }
        EXPECT_EQ(said, std::vector<std::string>{c.line});
        // Answered once: an archived or discarded session is not offered on the next start.
        if (!c.resumed) {
            station.reset();
            make_station().offer_recorded_session();
            EXPECT_EQ(questions(), c.questions);
        }
    }
}

// An archive that cannot be written leaves the session in the journal; an unattended station
// says so on the console and goes on, with no warning that nobody would close.
TEST_F(StationResume, an_archive_that_fails_unattended_warns_nobody_and_keeps_the_session) {
    FullDisk disk(dir.data_dir(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "No full disk for the archive: " << disk.why_not();
    leave_unfinished_session();
    disk.fill();
    Station& s = make_station();
    s.answer_unfinished_session(UnfinishedSessionAnswer::archive);
    s.offer_recorded_session();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(console.count("Unfinished session not archived: "), 1);
    EXPECT_EQ(console.count("without asking (--unfinished-session=archive)"), 1);
    const auto recorded = read_journal(dir.data_dir() / kJournalFileName);
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(recorded->resumable());
}

}  // namespace
}  // namespace halvik::testing
