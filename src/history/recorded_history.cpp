/*
 * Turns a journalled session into the record that the history keeps. history_session first replays
 * the events in order, so that removals and clears act on the list as it stood at that moment, and
 * only then numbers and totals the shots that are left. HistoryStore writes the result to the
 * database.
 */
#include "history/recorded_history.h"

#include <algorithm>
#include <cmath>

#include "history/history_database.h"
#include "history/mean_radius.h"

namespace halvik {
namespace {

// Every phase that is neither a remote match nor practice counts as a standalone match.
SessionKind kind_of(AppStatus phase) {
    if (is_remote_match(phase)) return SessionKind::remote_match;
    if (phase == AppStatus::PRACTISE) return SessionKind::practice;
    return SessionKind::standalone_match;
}

// A remote match outranks a standalone one, which outranks practice: a session that entered
// any match phase was a match.
SessionKind session_kind(const RecordedSession& recorded) {
    SessionKind kind = kind_of(recorded.start.phase);
    for (const auto& event : recorded.events) {
        if (const auto* phase = std::get_if<JournalPhase>(&event)) {
            // kind_of would take MAIN for a standalone match and so turn a practice that passed
            // through it into one.
            if (phase->phase == AppStatus::MAIN) continue;
            // std::max compares the enumerators' values, so SessionKind must declare its kinds in
            // this order of rank.
            kind = std::max(kind, kind_of(phase->phase));
        }
    }
    return kind;
}

HistoryShot history_shot(const JournalShot& shot) {
    HistoryShot out;
    switch (shot.kind) {
        case JournalShotKind::counted:
            out.kind = "counted";
            break;
        case JournalShotKind::sighter:
            out.kind = "sighter";
            break;
        case JournalShotKind::miss:
            out.kind = "miss";
            break;
    }
    // A miss keeps x and y empty, which later keeps it out of the mean radius.
    if (shot.kind != JournalShotKind::miss) {
        out.x = shot.x;
        out.y = shot.y;
    }
    out.score = shot.score;
    out.inner_ten = shot.inner;
    out.string = shot.string;
    out.time = shot.time;
    if (shot.covariance) out.uncertainty = *shot.covariance;
    out.raw = shot.raw;
    out.temperature = shot.temp;
    return out;
}

}  // namespace

HistorySession history_session(const RecordedSession& recorded) {
    const JournalStart& start = recorded.start;
    HistorySession s;
    s.key = recorded_session_key(recorded);
    s.shooter = start.shooter;
    s.club = start.club;
    s.discipline = start.discipline;
    s.decimals = start.decimals;
    s.series = start.series;
    s.date = start.date;
    s.kind = session_kind(recorded);

    // Replayed as the session recorded them: a removal takes the n-th shot or miss that the
    // session counted, a clear drops them. A match's sighting shots are counted by the session
    // until the match starts and clears them; the history keeps them as the sighters they were.
    struct Replayed {
        HistoryShot shot;
        bool session_counted = false;
    };
    std::vector<Replayed> replayed;
    double last_time = 0;
    for (const auto& event : recorded.events) {
        if (const auto* shot = std::get_if<JournalShot>(&event)) {
            Replayed r{history_shot(*shot), shot->kind != JournalShotKind::sighter};
            // Only the kind changes here: session_counted stays true, so a removal's number still
            // counts this shot until a clear.
            if (shot->kept_sighter && shot->kind != JournalShotKind::miss) r.shot.kind = "sighter";
            replayed.push_back(std::move(r));
            // Shots that are removed or cleared later still move this, so the end time covers the
            // last shot fired, not the last one kept.
            last_time = std::max(last_time, shot->time);
        } else if (const auto* removal = std::get_if<JournalRemoval>(&event)) {
            int place = 0;
            for (auto it = replayed.begin(); it != replayed.end(); ++it) {
                // Places are counted over session_counted entries only. With a sighter, an 8, a
                // miss and a 9 in the list, removal 2 skips the sighter and takes the miss. A
                // number beyond the count removes nothing.
                if (it->session_counted && ++place == removal->number) {
                    replayed.erase(it);
                    break;
                }
            }
        } else if (std::holds_alternative<JournalClear>(event)) {
            std::erase_if(replayed, [](const Replayed& r) { return r.shot.kind != "sighter"; });
            // The session counts from 1 again after a clear, so the sighters left over must not
            // take up places: removal 1 now means the first counted shot after it.
            for (Replayed& r : replayed) r.session_counted = false;
        }
    }
    std::vector<HistoryShot> shots;
    for (auto& r : replayed) shots.push_back(std::move(r.shot));

    int counted = 0;
    int sighters = 0;
    std::vector<std::array<double, 2>> positions;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        HistoryShot& shot = shots[i];
        shot.seq = static_cast<int>(i) + 1;
        if (shot.kind == "sighter") {
            shot.number = ++sighters;
            continue;
        }
        shot.number = ++counted;
        // Replaces the recorded string, because removals shift the places: shot 10 is in string 1,
        // shot 11 in string 2. A miss takes a place as well.
        shot.string = (counted - 1) / 10 + 1;
        s.total += shot.score;
        s.inner_tens += shot.inner_ten;
        if (shot.x && shot.y) positions.push_back({*shot.x, *shot.y});
    }
    s.total = std::round(s.total * 10) / 10;  // decimal scores summed without binary dust
    s.shots_counted = counted;
    s.mean_radius = mean_radius(positions);
    if (start.started > 0) {
        s.start_time = start.started;
        s.end_time = start.started + last_time;
    }
    s.shots = std::move(shots);
    return s;
}

void HistoryStore::store(const RecordedSession& recorded) {
    const HistorySession session = history_session(recorded);
    // Checked before the database object is made, so an empty session does not touch the file.
    if (session.shots.empty()) return;
    HistoryDatabase(file_).write(session);
}

}  // namespace halvik
