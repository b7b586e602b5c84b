/*
 * Builds journal starts, shots and whole recorded sessions with fixed values, so that tests name
 * only what matters to them. The recorded helper joins the pieces, keeping each event beside its
 * encoded line.
 */
#pragma once
// Journal events for the history tests.

#include "session/session_journal.h"

namespace halvik::testing {

inline JournalStart journal_start(const std::string& id, AppStatus phase = AppStatus::PRACTISE) {
    JournalStart start;
    start.id = id;
    start.started = 1798000000;
    start.discipline = "10m_air_rifle";
    start.decimals = true;
    start.shooter = "Ada Lind";
    start.club = "Vaxby SK";
    start.series = "M";
    start.date = "4-Jan-2027";
    start.phase = phase;
    return start;
}

inline JournalShot journal_shot(JournalShotKind kind, int n, double x, double y, double score,
                                double time) {
    JournalShot shot;
    shot.kind = kind;
    shot.number = n;
    shot.x = x;
    shot.y = y;
    shot.score = score;
    shot.decimal_score = score;
    shot.inner = score >= 10.5;
    // Strings are ten shots long: numbers 1 to 10 give 1, and 11 gives 2. Sighters belong to none
    // and get 0.
    shot.string = kind == JournalShotKind::sighter ? 0 : (n - 1) / 10 + 1;
    shot.time = time;
    shot.raw = std::array<int, 4>{1000 + n, 2000, 3000, 4000};
    shot.temp = 181;
    return shot;
}

// Shot n lies at (n, 0) at time 30 * n, so positions and times can be worked out by hand. The
// default 10.2 is below the 10.5 of an inner ten.
inline JournalShot counted_shot(int n, double score = 10.2) {
    return journal_shot(JournalShotKind::counted, n, n * 1.0, 0.0, score, 30.0 * n);
}

// A session as the journal reads it back: its start, its events, and how it ended.
inline RecordedSession recorded(const JournalStart& start, std::vector<JournalEvent> events,
                                std::optional<SessionEnd> end = std::nullopt) {
    // The start's line comes first, so lines is one longer than events.
    RecordedSession r{start, {}, end, {encode_journal_line(start)}};
    for (auto& event : events) {
        // Encoding has to come before the move below, which leaves event without a dependable
        // value.
        r.lines.push_back(encode_journal_line(event));
        r.events.push_back(std::move(event));
    }
    return r;
}

}  // namespace halvik::testing
