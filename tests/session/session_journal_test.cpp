// The journal file: lines read back as written, a torn or damaged last line left out, and a
// disk that fills up: the failure is told once, nothing already written goes, and the file is
// whole again once there is room.

#include "session/session_journal.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/write_failures.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

JournalStart start_of(std::string shooter) {
    JournalStart start;
    start.discipline = "airrifle";
    start.shooter = std::move(shooter);
    // The tab and the line feed are the characters that separate fields and lines in the journal,
    // and the percent sign tests that escaping copes with it, so this name must be escaped and
    // restored.
    start.club = "Ski\tclub 100%\nnorth";
    start.series = "Sunday";
    start.date = "18-Dec-2026";
    start.phase = AppStatus::MATCH;
    start.match_discipline = "50m_3positions";
    start.match_shots = 60;
    start.match_time = 6000;
    start.sighter_time = 900;
    return start;
}

// Derives every field from the shot number or the arguments, so shots can be told apart after
// reading. Shots 1 to 10 fall in string 1 and shot 11 in string 2, since (11 - 1) / 10 + 1 = 2.
JournalShot counted(int n, double x, double score) {
    JournalShot shot;
    shot.number = n;
    shot.x = x;
    shot.y = -1.25;
    shot.score = score;
    shot.decimal_score = score + 0.3;
    shot.inner = n % 2 == 0;
    shot.string = (n - 1) / 10 + 1;
    shot.time = 12.0 * n;
    shot.raw = std::array<int, 4>{1000 + n, 2000, 3000, 4000};
    shot.temp = 181;
    return shot;
}

TEST(SessionJournalLines, every_event_reads_back_as_it_was_written) {
    JournalShot sighter = counted(3, 0.1, 8);
    sighter.kind = JournalShotKind::sighter;
    sighter.kept_sighter = true;
    // Without raw values the field is absent, so this event covers the optional part of a shot
    // line.
    sighter.raw.reset();
    JournalShot match_sighter = counted(1, 2.5, 9);  // counted until the match starts
    match_sighter.kept_sighter = true;
    JournalShot miss;
    miss.kind = JournalShotKind::miss;
    miss.number = 4;
    const std::vector<JournalEvent> events{
        start_of("Åsa Öberg"),
        counted(1, 0.1 + 0.2, 10),  // a value that needs all 17 digits
        sighter,
        match_sighter,
        miss,
        JournalRemoval{2},
        JournalClear{},
        JournalPhase{AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS, 321, true},
        JournalResume{},
        JournalEnd{SessionEnd::archived},
    };
    for (const auto& event : events) {
        const std::string line = encode_journal_line(event);
        ASSERT_EQ(line.back(), '\n');
        // The first line feed must also be the last character. An unescaped one inside a name
        // would split the event into two lines, neither of which could be read.
        ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line per event: " << line;
        // The decoder expects a line without its line feed, as a line reader would hand it over.
        const auto decoded = decode_journal_line(line.substr(0, line.size() - 1));
        ASSERT_TRUE(decoded) << line;
        // Comparing the encoded text works for every kind of event without comparing the structs.
        // It cannot show a field that the encoder itself leaves out or garbles, so some fields are
        // checked directly below.
        EXPECT_EQ(encode_journal_line(*decoded), line);
    }
    const auto start = decode_journal_line(encode_journal_line(start_of("Åsa Öberg")));
    ASSERT_FALSE(start);  // with its line feed the checksum no longer matches
    const std::string line = encode_journal_line(start_of("Åsa Öberg"));
    const auto back = std::get<JournalStart>(*decode_journal_line(line.substr(0, line.size() - 1)));
    EXPECT_EQ(back.shooter, "Åsa Öberg");
    // Checks the restored characters themselves; two equal encodings would not show that the
    // escapes were turned back.
    EXPECT_EQ(back.club, "Ski\tclub 100%\nnorth");
    const std::string shot_line = encode_journal_line(counted(1, 0.1 + 0.2, 10));
    const auto shot =
        std::get<JournalShot>(*decode_journal_line(shot_line.substr(0, shot_line.size() - 1)));
    // The sum is 0.30000000000000004, not 0.3. Exact equality holds only if enough digits are
    // written to restore the same double.
    EXPECT_EQ(shot.x, 0.1 + 0.2);
    EXPECT_EQ(shot.raw, (std::array<int, 4>{1001, 2000, 3000, 4000}));
}

// The master of a remote match reads back; a start line of an older station, which has no
// master field, still reads, naming none.
TEST(SessionJournalLines, the_master_of_a_remote_match_reads_back_and_older_start_lines_name_none) {
    JournalStart remote = start_of("Ann Berg");
    remote.phase = AppStatus::IP_MATCH_WAIT_SIGHTERS;
    remote.master_address = "10.20.30.40";
    const std::string line = encode_journal_line(remote);
    const auto back = decode_journal_line(line.substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<JournalStart>(*back).master_address, "10.20.30.40");

    // The line is a fixed literal and not built by the encoder, which would add the newer field.
    // Its checksum covers the text, so changing a field here by itself would make the decoder
    // refuse the line.
    const std::string older =
        "1a860092\tstart\tid=0123456789abcdef\tdiscipline=airrifle\tdecimals=1\tshooter=Ann Berg"
        "\tclub=North\tseries=M\tdate=18-Dec-2026\tphase=ip_match\tbullet_test_mode=0"
        "\tmatch_discipline=airrifle\tmatch_shots=60\tmatch_time=6000\tsighter_time=900";
    const auto decoded = decode_journal_line(older);
    ASSERT_TRUE(decoded) << older;
    const auto& start = std::get<JournalStart>(*decoded);
    EXPECT_EQ(start.phase, AppStatus::IP_MATCH);
    EXPECT_EQ(start.shooter, "Ann Berg");
    // A missing field leaves the default, here an empty address, and does not make the line
    // unreadable.
    EXPECT_EQ(start.master_address, "");
}

// A journal written before the kept sighters were marked: an uncounted shot is a sighter, a
// counted one is not.
TEST(SessionJournalLines, an_older_shot_line_without_the_sighter_mark_still_reads) {
    // Shared by both lines below, so they differ only in their kind and in the value in front that
    // goes with it.
    const std::string fields =
        "\tn=3\tx=0.5\ty=-1.25\tscore=8\tdecimal=8.3\tinner=0\tstring=0\ttime=36\ttemp=181"
        "\ttarget=1";
    for (const auto& [line, kept] : {std::pair{"c5078137\tshot\tkind=sighter" + fields, true},
                                     std::pair{"d3285323\tshot\tkind=counted" + fields, false}}) {
        const auto decoded = decode_journal_line(line);
        ASSERT_TRUE(decoded) << line;
        // With no mark in the line, the answer is derived from the kind of shot.
        EXPECT_EQ(std::get<JournalShot>(*decoded).kept_sighter, kept) << line;
        EXPECT_EQ(std::get<JournalShot>(*decoded).decimal_score, 8.3);
    }
}

TEST(SessionJournalLines, torn_or_damaged_last_line_is_left_out_on_reading) {
    TempDataDir dir;
    const auto file = dir.root() / kJournalFileName;
    // Three intact lines, a start and two shots, are the part that has to survive whatever follows
    // them.
    const std::string whole = encode_journal_line(start_of("Ann")) +
                              encode_journal_line(counted(1, 10.2, 10)) +
                              encode_journal_line(counted(2, 9.4, 9));
    const std::string third = encode_journal_line(counted(3, 8.1, 8));
    struct Case {
        const char* what;
        std::string tail;
    };
    std::string flipped = third;
    // Picks a character that differs from the one already there, so the line is certain to change
    // while its length stays the same.
    flipped[20] = flipped[20] == '1' ? '2' : '1';
    const std::vector<Case> cases{
        {"cut in the middle", third.substr(0, third.size() / 2)},
        {"cut before its line feed", third.substr(0, third.size() - 1)},
        {"a changed digit", flipped},
        {"zeros a power cut left", std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // The temporary stream closes at the end of the statement, before the file is read, and
        // truncation removes the tail of the previous case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole << c.tail;
        const auto recorded = read_journal(file);
        ASSERT_TRUE(recorded) << c.what;
        // Shot 3 must not count in any of the cases, even where only its line feed is missing: a
        // line without one is treated as not completely written.
        EXPECT_EQ(recorded->counted_shots(), 2) << c.what;
        EXPECT_EQ(recorded->lines.size(), 3U) << c.what;
        // Damage at the end does not cost the session; it can be resumed with the shots before it.
        EXPECT_TRUE(recorded->resumable()) << c.what;
        EXPECT_TRUE(console.contains("torn or unreadable")) << c.what;
    }
}

TEST(SessionJournalLines, only_an_unfinished_or_kept_session_with_counted_shots_is_resumable) {
    TempDataDir dir;
    const auto file = dir.root() / kJournalFileName;
    // Puts an older, cleared session in front of the one under test, so that each check also
    // proves that the end of an earlier session does not affect the latest one. The tail follows
    // the second start line.
    auto read_with = [&](const std::vector<JournalEvent>& tail) {
        std::string text = encode_journal_line(start_of("Old")) +
                           encode_journal_line(JournalEnd{SessionEnd::cleared}) +
                           encode_journal_line(start_of("New"));
        for (const auto& event : tail) text += encode_journal_line(event);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return *read_journal(file);
    };
    EXPECT_EQ(read_with({}).start.shooter, "New");  // the latest session
    EXPECT_FALSE(read_with({}).resumable());        // nothing to lose
    EXPECT_TRUE(read_with({counted(1, 10, 10)}).resumable());
    // An end marked as kept still allows resuming, unlike the three ends in the loop below.
    EXPECT_TRUE(read_with({counted(1, 10, 10), JournalEnd{SessionEnd::kept}}).resumable());
    for (SessionEnd finished : {SessionEnd::cleared, SessionEnd::archived, SessionEnd::discarded}) {
        EXPECT_FALSE(read_with({counted(1, 10, 10), JournalEnd{finished}}).resumable());
    }
    // Resuming depends on the shots that are left, not on the shot lines in the file: taking the
    // only shot away leaves nothing to resume.
    EXPECT_FALSE(read_with({counted(1, 10, 10), JournalRemoval{1}}).resumable());
    EXPECT_FALSE(read_with({counted(1, 10, 10), JournalClear{}}).resumable());
    // Resumed after being kept, then cut off by a crash: unfinished again.
    EXPECT_TRUE(
        read_with({counted(1, 10, 10), JournalEnd{SessionEnd::kept}, JournalResume{}}).resumable());
    // A missing file gives an empty result and no exception, so a first start needs no special
    // handling.
    EXPECT_FALSE(read_journal(dir.root() / "missing.txt"));
}

// Fails its appends and replacements while `full` is set, like a disk without room.
class FillingSink : public JournalSink {
  public:
    // Wraps the real file sink, so that what gets through while there is room can be read back
    // from disk.
    explicit FillingSink(std::filesystem::path file) : real_(journal_file_sink(file)) {}
    void append(const std::string& text) override {
        // Throws before the real sink is touched, so a failed write leaves the file exactly as it
        // was.
        if (full) throw JournalWriteError("No space left on device");
        real_->append(text);
    }
    void replace(const std::string& text) override {
        if (full) throw JournalWriteError("No space left on device");
        real_->replace(text);
    }
    // Open to the test, which switches it while the journal owns the sink.
    bool full = false;

  private:
    std::unique_ptr<JournalSink> real_;
};

TEST(SessionJournalWrites, a_full_disk_is_told_once_keeps_what_was_written_and_catches_up) {
    TempDataDir dir;
    const auto file = dir.root() / kJournalFileName;
    ConsoleCapture console;
    WriteFailures failures;
    std::vector<std::string> shown;
    failures.set_show([&](const std::string& text) { shown.push_back(text); });
    auto sink = std::make_unique<FillingSink>(file);
    // The reference is taken before ownership moves to the journal and stays valid for as long as
    // the journal keeps the sink.
    FillingSink& disk = *sink;
    SessionJournal journal(std::move(sink), &failures);

    journal.begin(start_of("Ann"));
    journal.record(counted(1, 10.2, 10));
    const std::string before = file_text(file);
    disk.full = true;
    journal.record(counted(2, 9.4, 9));
    journal.record(counted(3, 8.4, 8));
    // Being behind means that the journal holds events the file lacks, here shots 2 and 3.
    EXPECT_TRUE(journal.behind());
    EXPECT_EQ(file_text(file), before);  // nothing already written is cut off
    // Two writes failed but one message was shown: the repeated failure is not announced again at
    // every shot.
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], "Session journal not saved: No space left on device");

    disk.full = false;
    // Appending shot 4 alone would leave a gap, so the journal has to bring in the two shots it
    // could not write before.
    journal.record(counted(4, 7.4, 7));  // room again: the file is written whole
    EXPECT_FALSE(journal.behind());
    const auto recorded = read_journal(file);
    ASSERT_TRUE(recorded);
    // All four shots are there, including the two that were fired while the disk was full.
    EXPECT_EQ(recorded->counted_shots(), 4);
    EXPECT_EQ(shown.size(), 1U);
}

// Every write goes to /dev/full, which takes none (a replacement too: a temporary file beside
// a device would be a file in /dev).
class DevFullSink : public JournalSink {
  public:
    void append(const std::string& text) override { device_->append(text); }
    void replace(const std::string& text) override { device_->append(text); }

  private:
    // Appending to an existing device creates no file, and the write fails with the system's own
    // error, which also covers the real sink's error path.
    std::unique_ptr<JournalSink> device_ = journal_file_sink("/dev/full");
};

TEST(SessionJournalWrites, dev_full_fails_every_write_and_the_session_goes_on) {
    ConsoleCapture console;
    WriteFailures failures;
    int shown = 0;
    failures.set_show([&](const std::string&) { ++shown; });
    SessionJournal journal(std::make_unique<DevFullSink>(), &failures);
    journal.begin(start_of("Ann"));
    for (int n = 1; n <= 3; ++n) journal.record(counted(n, 10, 10));
    // The journal stays active although not even its start line was written, so it goes on
    // accepting events and can catch up later.
    EXPECT_TRUE(journal.active());
    EXPECT_TRUE(journal.behind());
    // The start and the three shots are four failed writes that lead to a single message.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(console.contains("No space left on device"));
}

// A real full file system: a small tmpfs mounted for the test (root only).
TEST(SessionJournalWrites, a_line_that_does_not_fit_leaves_no_part_of_itself) {
    TempDataDir dir;
    const auto mount_point = dir.root() / "small";
    std::filesystem::create_directories(mount_point);
    // Mounting needs rights that an ordinary user lacks. The test is then skipped with the
    // system's reason and does not count as failed.
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=8k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (not root or no mount rights): "
                     << std::strerror(errno);
    }
    const auto file = mount_point / kJournalFileName;
    {
        // The inner block ends the journal and its sink before the unmount, which would be refused
        // while a file on the mount is still open.
        ConsoleCapture console;
        WriteFailures failures;
        SessionJournal journal(journal_file_sink(file), &failures);
        journal.begin(start_of("Ann"));
        // Fill the rest of the file system, so that the next line fits only in part.
        {
            std::ofstream filler(mount_point / "filler", std::ios::binary);
            const std::string block(64, 'f');
            // Flushing after each block of 64 bytes makes a failed write show in the stream at
            // once and ends the loop. 8192 / 64 = 128 blocks are enough to use up the 8 KiB even
            // if nothing else were stored there.
            for (int i = 0; i < 8192 / 64 && filler; ++i) filler << block << std::flush;
        }
        std::string before;
        // Stops at the first failed write. The journal's last page may still have room after the
        // filler, so some shots can succeed first, and 200 bounds the loop.
        for (int n = 1; n <= 200 && !journal.behind(); ++n) {
            // Taken before each record, so when the loop ends this is the content just before the
            // line that failed.
            before = file_text(file);
            journal.record(counted(n, 10, 10));
        }
        // Makes sure that the disk really filled up; otherwise the comparisons below would prove
        // nothing.
        ASSERT_TRUE(journal.behind());
        EXPECT_EQ(file_text(file), before);  // the line that did not fit left nothing behind
        // As many readable lines as line feeds means that every line in the file is whole and none
        // was discarded on reading.
        EXPECT_EQ(static_cast<long>(read_journal(file)->lines.size()),
                  std::count(before.begin(), before.end(), '\n'));
        EXPECT_TRUE(console.contains("Session journal not saved"));
    }
    ::umount(mount_point.c_str());
}

}  // namespace
}  // namespace halvik::testing
