#include "session/session_journal.h"

#include <fstream>
#include <iterator>

#include "core/console.h"
#include "core/write_failures.h"

namespace halvik {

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
    JournalPhase phase{start.phase, 0, false};
    for (const auto& event : events) {
        if (const auto* p = std::get_if<JournalPhase>(&event)) phase = *p;
    }
    return phase;
}

bool RecordedSession::resumable() const {
    return (!end || *end == SessionEnd::kept) && counted_shots() > 0;
}

std::optional<RecordedSession> read_journal(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<RecordedSession> latest;
    int unreadable = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string::npos) {
            ++unreadable;  // a line without its line feed was cut off while being written
            break;
        }
        const std::string line = text.substr(begin, feed - begin);
        begin = feed + 1;
        auto event = decode_journal_line(line);
        if (!event) {
            ++unreadable;
            continue;
        }
        if (const auto* start = std::get_if<JournalStart>(&*event)) {
            latest = RecordedSession{*start, {}, std::nullopt, {line + '\n'}};
            continue;
        }
        if (!latest) continue;
        if (const auto* end = std::get_if<JournalEnd>(&*event)) {
            latest->end = end->how;
            continue;
        }
        if (std::holds_alternative<JournalResume>(*event)) {
            latest->end.reset();  // a resumed session is unfinished again
        }
        latest->events.push_back(*event);
        latest->lines.push_back(line + '\n');
    }
    if (unreadable > 0) {
        console::printf("Session journal: %d torn or unreadable line(s) ignored", unreadable);
    }
    return latest;
}

SessionJournal::SessionJournal(std::unique_ptr<JournalSink> sink, WriteFailures* failures)
    : sink_(std::move(sink)), failures_(failures) {}

void SessionJournal::begin(const JournalStart& start) {
    lines_ = {encode_journal_line(start)};
    active_ = true;
    rewrite();
}

void SessionJournal::adopt(const RecordedSession& recorded) {
    lines_ = recorded.lines;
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
    write(encode_journal_line(JournalEnd{how}));
    active_ = false;
}

void SessionJournal::finish_recorded(const RecordedSession& recorded, SessionEnd how) {
    std::string text;
    for (const auto& line : recorded.lines) text += line;
    text += encode_journal_line(JournalEnd{how});
    try {
        sink_->replace(text);
    } catch (const JournalWriteError& e) {
        failed(e);
    }
}

void SessionJournal::write(std::string line) {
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
    std::string text;
    for (const auto& line : lines_) text += line;
    try {
        sink_->replace(text);
        behind_ = false;
    } catch (const JournalWriteError& e) {
        behind_ = true;
        failed(e);
    }
}

void SessionJournal::failed(const JournalWriteError& e) {
    const std::string text = std::string("Session journal not saved: ") + e.what();
    if (failures_) {
        failures_->report(WriteKind::journal, text);
    } else {
        console::line(text);
    }
}

}  // namespace halvik
