#pragma once
// The session journal: one line per event of the shooting window's session, appended as it is
// recorded and synced to the disk, so that a crash or a power cut loses no shot. The station
// reads it back on start and offers an unfinished session for resuming.
//
// A line is "<crc32 hex>\t<event>\t<key>=<value>..." ended by a line feed; the checksum covers
// everything after the first tab. A line that is torn (no line feed, a wrong checksum) is the
// last thing a crash left and is ignored on reading.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/models.h"
#include "core/views.h"
#include "session/npz_writer.h"

namespace halvik {

class WriteFailures;

inline constexpr const char* kJournalFileName = "session_journal.txt";

struct JournalStart {
    // The session's own key, kept through a resume: the history writes a session again under
    // it. Empty in journals of older stations (recorded_session_key makes one up then).
    std::string id;
    double started = 0;  // the clock's seconds (Unix epoch) when the window opened; 0: unknown
    std::string discipline;
    bool decimals = false;
    std::string shooter;
    std::string club;
    std::string series;
    std::string date;  // the session's date text, "18-Dec-2026"
    AppStatus phase = AppStatus::PRACTISE;
    bool bullet_test_mode = false;
    // The match settings the window was opened with.
    std::string match_discipline;
    int match_shots = 0;
    int match_time = 0;
    int sighter_time = 0;
    // A remote match: the master that opened it. The station learns that address from the
    // network and keeps it out of its settings file, so a restarted station finds it here.
    // Empty for other sessions and in journals of older stations.
    std::string master_address;
};

enum class JournalShotKind { counted, sighter, miss };

struct JournalShot {
    JournalShotKind kind = JournalShotKind::counted;
    int number = 0;            // `shot_counter` after the shot (a sighter: unchanged)
    double x = 0, y = 0;       // the position handed to the session, before any correction
    double score = 0;          // the score as counted
    double decimal_score = 0;  // the face's decimal score
    bool inner = false;
    // Kept for the coach's view as a sighter: a shot the session does not count, or one of a
    // match's sighting, which the session counts until the match starts and wipes it.
    bool kept_sighter = false;
    int string = 0;   // the string of ten the shot belongs to (0 for a sighter)
    double time = 0;  // whole seconds from the window's start time
    std::optional<std::array<int, 4>> raw;  // the captures of the shot's frame
    int temp = 0;
    int target = 1;
    std::optional<CovarianceRow> covariance;  // how well the position is known, when it is
};

struct JournalRemoval {
    int number = 0;
};

// The session was emptied in place (a match leaving sighting).
struct JournalClear {};

struct JournalPhase {
    AppStatus phase = AppStatus::PRACTISE;
    double elapsed = 0;  // whole seconds of the phase's clock when the phase was entered
    bool sighters_practise = false;
};

// A resumed session continues here.
struct JournalResume {};

enum class SessionEnd {
    kept,       // closed normally with its shots kept: offered once on the next start
    cleared,    // cleared on purpose
    archived,   // kept as an archive on start instead of resuming
    discarded,  // discarded on start
};

struct JournalEnd {
    SessionEnd how = SessionEnd::kept;
};

using JournalEvent = std::variant<JournalStart, JournalShot, JournalRemoval, JournalClear,
                                  JournalPhase, JournalResume, JournalEnd>;

// The whole line, line feed included.
std::string encode_journal_line(const JournalEvent& event);
// One line without its line feed; nothing when it is torn or not a journal line.
std::optional<JournalEvent> decode_journal_line(std::string_view line);

// The latest session of a journal as it was recorded.
struct RecordedSession {
    JournalStart start;
    std::vector<JournalEvent> events;  // after the start line, the end line left out
    std::optional<SessionEnd> end;
    std::vector<std::string> lines;  // the valid lines, start included, end left out

    // Counted shots and misses the session holds after its removals and clears.
    int counted_shots() const;
    // The phase the session was last in, and that phase's clock when it was entered.
    JournalPhase last_phase() const;
    // Neither cleared on purpose nor handled on an earlier start, and holding counted shots.
    bool resumable() const;
};

// The latest session in the file; nothing when the file is missing or holds none.
std::optional<RecordedSession> read_journal(const std::filesystem::path& file);
// Every session in the file, oldest first: finished sessions that the history has not taken
// yet stay in front of the latest one.
std::vector<RecordedSession> read_journal_sessions(const std::filesystem::path& file);
// The sessions of a journal's text, oldest first.
std::vector<RecordedSession> parse_journal(std::string_view text);

// A new session key: 16 random hex digits.
std::string new_session_key();
// The key the history files the session under: its start line's id, or for a journal of an
// older station one made from the start line's checksum and date (the same on every reading).
std::string recorded_session_key(const RecordedSession& recorded);

// Where finished sessions go to be kept for the shooter's history.
class FinishedSessionStore {
  public:
    virtual ~FinishedSessionStore() = default;
    // Writes the session, or writes it again under the same key; throws std::exception when
    // it cannot (a locked, corrupt or full database).
    virtual void store(const RecordedSession& recorded) = 0;
};

// A write that did not reach the disk.
class JournalWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the journal's bytes go. Both calls throw JournalWriteError.
class JournalSink {
  public:
    virtual ~JournalSink() = default;
    // Appends whole lines and syncs them; on failure the file keeps what it held before.
    virtual void append(const std::string& text) = 0;
    // Replaces the file by one holding `text` (a temporary file renamed over it).
    virtual void replace(const std::string& text) = 0;
};

// The journal file in the data directory.
std::unique_ptr<JournalSink> journal_file_sink(const std::filesystem::path& file);

class SessionJournal {
  public:
    SessionJournal(std::unique_ptr<JournalSink> sink, WriteFailures* failures);

    // A new session: the file is replaced by its start line. Begun while the previous one is
    // unfinished (a window reopened over the same shots), it keeps that one's id and start.
    void begin(const JournalStart& start);
    // Continues a recorded session: its lines and a resume line replace the file.
    void adopt(const RecordedSession& recorded);
    // Appends an event of the session that is being journalled; nothing without one.
    void record(const JournalEvent& event);
    // The session's end line; later events are not journalled.
    void end(SessionEnd how);
    // Finishes a recorded session that is not resumed (archived or discarded on start): its
    // lines and the end line replace the file, so a torn tail cannot swallow the end line.
    void finish_recorded(const RecordedSession& recorded, SessionEnd how);

    // --- the shooter's history ---
    // A session is handed to the store when it is saved, cleared on purpose, closed with its
    // shots kept or archived on start. One the store cannot take stays in the journal file,
    // in front of the sessions after it, and is handed again on every later finish and start.
    void set_store(FinishedSessionStore* store) { store_ = store; }
    // The user saved the session being journalled.
    void saved();
    // On start: the finished sessions of the file (read_journal_sessions) go to the store,
    // all but a latest one that is still offered for resuming.
    void recover_history(const std::vector<RecordedSession>& sessions);
    // Sessions that the store has not taken yet (the one being journalled among them when its
    // last hand-over failed).
    std::size_t held() const { return held_.size() + (current_unstored_ ? 1 : 0); }

    bool active() const { return active_; }
    // True while the file lags behind the session (a write failed).
    bool behind() const { return behind_; }

  private:
    void write(std::string line);
    void rewrite();
    void failed(const JournalWriteError& e);
    std::string held_text() const;
    // The previous session, finished but not taken by the store, joins the held ones; then
    // every held one is handed again.
    void settle_before_new_session();
    void retry_held();
    bool hand_to_store(const RecordedSession& recorded);
    void store_current();

    std::unique_ptr<JournalSink> sink_;
    WriteFailures* failures_;
    FinishedSessionStore* store_ = nullptr;
    std::vector<std::string> lines_;  // every line of the session being journalled
    std::vector<RecordedSession> held_;
    bool current_unstored_ = false;  // the journalled session's last hand-over failed
    bool active_ = false;
    bool behind_ = false;
};

}  // namespace halvik

namespace halvik {

// A recorded session kept as an archive instead of being resumed: the same eight arrays as a
// saved session, built from the journal's events.
std::vector<std::pair<std::string, NpyArray>> recorded_archive(const RecordedSession& recorded);
// "<date>_<shooter>.npz" in `folder`, with "_2", "_3"... when the name is taken.
std::filesystem::path recorded_archive_path(const std::filesystem::path& folder,
                                            const RecordedSession& recorded);

}  // namespace halvik
