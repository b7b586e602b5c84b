/*
 * Records the running session line by line and rebuilds sessions from such lines. begin or adopt
 * opens a session, record adds events and end closes it. lines_ is the full copy in memory: an
 * event is normally appended to the file, but after a failed write the next one rewrites the file
 * from that copy. Sessions the history store refused wait in held_ and are written in front of the
 * current one at every rewrite, so they survive a restart. Parsing the lines also serves the
 * running journal, which hands its own session to the store in that form.
 */
#include "session/session_journal.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "core/console.h"
#include "core/write_failures.h"

namespace halvik {
namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line;
    return text;
}

// A recorded session's lines as the file holds them, its end line included.
std::string session_text(const RecordedSession& recorded) {
    std::string text = join(recorded.lines);
    if (recorded.end) text += encode_journal_line(JournalEnd{*recorded.end});
    return text;
}

}  // namespace

// Misses count, sighters do not. Counted, miss, sighter, removal gives 1, 2, 2, 1, and a clear
// then returns to 0. The floor at 0 keeps a removal on an empty session from going negative.
int RecordedSession::counted_shots() const {
    int count = 0;
    for (const auto& event : events) {
        if (const auto* shot = std::get_if<JournalShot>(&event)) {
            count += shot->kind != JournalShotKind::sighter;
        } else if (std::holds_alternative<JournalRemoval>(event)) {
            count = std::max(0, count - 1);
        } else if (std::holds_alternative<JournalClear>(event)) {
            count = 0;
        }
    }
    return count;
}

JournalPhase RecordedSession::last_phase() const {
    // Without a phase event the session is still in the phase it was opened with, at clock 0;
    // otherwise the last event wins.
    JournalPhase phase{start.phase, 0, false};
    for (const auto& event : events) {
        if (const auto* p = std::get_if<JournalPhase>(&event)) phase = *p;
    }
    return phase;
}

bool RecordedSession::resumable() const {
    return (!end || *end == SessionEnd::kept) && counted_shots() > 0;
}

// Each start line opens a session and later lines join the newest one. Start, shot, end, resume,
// shot gives one session with no end, three events and four lines, as the end line is kept only in
// the end field.
std::vector<RecordedSession> parse_journal(std::string_view text) {
    std::vector<RecordedSession> sessions;
    int unreadable = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string::npos) {
            ++unreadable;  // a line without its line feed was cut off while being written
            break;
        }
        const std::string line(text.substr(begin, feed - begin));
        begin = feed + 1;
        auto event = decode_journal_line(line);
        // A bad line costs only itself; reading goes on with the next one.
        if (!event) {
            ++unreadable;
            continue;
        }
        if (const auto* start = std::get_if<JournalStart>(&*event)) {
            sessions.push_back(RecordedSession{*start, {}, std::nullopt, {line + '\n'}});
            continue;
        }
        // Events in front of the first start line belong to no session and are dropped.
        if (sessions.empty()) continue;
        RecordedSession& latest = sessions.back();
        if (const auto* end = std::get_if<JournalEnd>(&*event)) {
            latest.end = end->how;
            continue;
        }
        if (std::holds_alternative<JournalResume>(*event)) {
            latest.end.reset();  // a resumed session is unfinished again
        }
        latest.events.push_back(*event);
        latest.lines.push_back(line + '\n');
    }
    if (unreadable > 0) {
        console::printf("Session journal: %d torn or unreadable line(s) ignored", unreadable);
    }
    return sessions;
}

std::vector<RecordedSession> read_journal_sessions(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as written, with no line-end translation that could upset the
    // checksums. A file that cannot be opened reads as no sessions.
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_journal(text);
}

std::optional<RecordedSession> read_journal(const std::filesystem::path& file) {
    auto sessions = read_journal_sessions(file);
    if (sessions.empty()) return std::nullopt;
    return std::move(sessions.back());
}

std::string new_session_key() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    // 16 hex digits and the terminating zero need 17 characters; small numbers are padded with
    // leading zeros.
    char key[20];
    std::snprintf(key, sizeof key, "%016llx", digits(device));
    return key;
}

std::string recorded_session_key(const RecordedSession& recorded) {
    if (!recorded.start.id.empty()) return recorded.start.id;
    const std::string& start_line = recorded.lines.empty() ? std::string() : recorded.lines[0];
    // The first 8 characters of a line are its checksum. This format must not change: a session
    // already in the history would come back under another key and be stored twice.
    return "journal-" + start_line.substr(0, 8) + "-" + recorded.start.date;
}

SessionJournal::SessionJournal(std::unique_ptr<JournalSink> sink, WriteFailures* failures)
    : sink_(std::move(sink)), failures_(failures) {}

void SessionJournal::begin(const JournalStart& start) {
    JournalStart line = start;
    if (active_) {
        // Unfinished, the session goes on in a window reopened over its shots (the group
        // centred, a self-calibration): the history keeps both under one key and start.
        const auto previous = parse_journal(join(lines_));
        if (!previous.empty()) {
            line.id = recorded_session_key(previous.back());
            line.started = previous.back().start.started;
        }
    }
    // Must run before lines_ is overwritten, because it may still have to save the previous
    // session from there.
    settle_before_new_session();
    lines_ = {encode_journal_line(line)};
    active_ = true;
    rewrite();
}

void SessionJournal::adopt(const RecordedSession& recorded) {
    settle_before_new_session();
    lines_ = recorded.lines;
    // recorded.lines leaves out the old end line, and the resume line marks the session as
    // unfinished for the next reading.
    lines_.push_back(encode_journal_line(JournalResume{}));
    active_ = true;
    rewrite();
}

void SessionJournal::record(const JournalEvent& event) {
    if (!active_) return;
    write(encode_journal_line(event));
}

void SessionJournal::end(SessionEnd how) {
    if (!active_) return;
    // Written while the session is still active; after the flag drops, record ignores further
    // events.
    write(encode_journal_line(JournalEnd{how}));
    active_ = false;
    if (how == SessionEnd::kept || how == SessionEnd::cleared) {
        // Older held sessions are offered first. store_current then parses lines_, which already
        // has the end line even if the disk write failed.
        retry_held();
        store_current();
    }
}

void SessionJournal::saved() {
    if (!active_) return;
    retry_held();
    // The session goes to the store without an end, and goes again when it is later closed, under
    // the same key.
    store_current();
}

void SessionJournal::recover_history(const std::vector<RecordedSession>& sessions) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const RecordedSession& recorded = sessions[i];
        const bool latest = i + 1 == sessions.size();
        // A session without an end was cut off and is not finished, and a discarded one does not
        // belong in the history. With two kept sessions holding shots, the first is stored here
        // and the last waits for the resume question.
        if (!recorded.end || *recorded.end == SessionEnd::discarded) continue;
        if (latest && recorded.resumable()) continue;  // the resume question decides
        if (!hand_to_store(recorded)) held_.push_back(recorded);
    }
}

void SessionJournal::finish_recorded(const RecordedSession& recorded, SessionEnd how) {
    retry_held();
    RecordedSession finished = recorded;
    finished.end = how;
    // A discarded session is ended in the file but not offered to the store.
    if (how == SessionEnd::archived && !hand_to_store(finished)) held_.push_back(finished);
    std::string text;
    for (const auto& line : recorded.lines) text += line;
    text += encode_journal_line(JournalEnd{how});
    // A session held for the history stays in the file, once (it may be this one).
    std::string held;
    for (const auto& h : held_) {
        // A session just added to held_ has the same lines as recorded and is already in text, so
        // it is left out here.
        if (h.lines != recorded.lines) held += session_text(h);
    }
    try {
        sink_->replace(held + text);
    } catch (const JournalWriteError& e) {
        failed(e);
    }
}

void SessionJournal::write(std::string line) {
    // Kept in memory before any disk access, so a failed append loses nothing: the next write puts
    // the whole list on disk.
    lines_.push_back(std::move(line));
    if (behind_) {
        rewrite();  // the file missed lines: it is written whole again
        return;
    }
    try {
        sink_->append(lines_.back());
    } catch (const JournalWriteError& e) {
        behind_ = true;
        failed(e);
    }
}

void SessionJournal::rewrite() {
    std::string text = held_text();
    for (const auto& line : lines_) text += line;
    try {
        sink_->replace(text);
        // Cleared only once the replacement has succeeded; until then every write tries the whole
        // file again.
        behind_ = false;
    } catch (const JournalWriteError& e) {
        behind_ = true;
        failed(e);
    }
}

std::string SessionJournal::held_text() const {
    std::string text;
    for (const auto& recorded : held_) text += session_text(recorded);
    return text;
}

void SessionJournal::settle_before_new_session() {
    if (current_unstored_ && !lines_.empty()) {
        const auto sessions = parse_journal(join(lines_));
        // Only a finished session is held. One still running has no end, and begin carries it on
        // under the same key.
        if (!sessions.empty() && sessions.back().end) held_.push_back(sessions.back());
    }
    current_unstored_ = false;
    retry_held();
}

void SessionJournal::retry_held() {
    // The predicate itself does the handing over, and a session leaves the list only when the
    // store took it. Its text stays in the file until the next rewrite; being stored again after a
    // restart does no harm, as the key is the same.
    std::erase_if(held_,
                  [this](const RecordedSession& recorded) { return hand_to_store(recorded); });
}

bool SessionJournal::hand_to_store(const RecordedSession& recorded) {
    // Without a store a session counts as taken, so held_ does not grow.
    if (store_ == nullptr) return true;
    try {
        store_->store(recorded);
        return true;
    } catch (const std::exception& e) {
        const std::string text = std::string("History not saved: ") + e.what();
        if (failures_) {
            failures_->report(WriteKind::history, text);
        } else {
            console::line(text);
        }
        return false;
    }
}

void SessionJournal::store_current() {
    const auto sessions = parse_journal(join(lines_));
    if (sessions.empty()) return;
    // A refusal sets a flag instead of adding to held_, because rewrite already writes this
    // session from lines_ and would otherwise write it twice.
    current_unstored_ = !hand_to_store(sessions.back());
}

void SessionJournal::failed(const JournalWriteError& e) {
    const std::string text = std::string("Session journal not saved: ") + e.what();
    // The failure is reported, not thrown, so the shooting goes on; without a failures object the
    // console gets the text.
    if (failures_) {
        failures_->report(WriteKind::journal, text);
    } else {
        console::line(text);
    }
}

}  // namespace halvik
