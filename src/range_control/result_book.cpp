/*
 * Turns the shots a lane reports into scored records in the store, and keeps in memory which match
 * each lane is on and whether that match has begun. An event is opened first, since new matches
 * are filed under its id; start_match then puts the lane on sighting, and begin_match_phase
 * switches its shots from sighters to counted ones. Single uploads and a station's full list share
 * the same scoring, and a shot number already stored keeps its first version. Standings and
 * rankings read the shots from the store on each call, so no running totals have to be kept in
 * step.
 */
#include "range_control/result_book.h"

#include <cmath>

#include "core/decimal_text.h"
#include "session/score_rules.h"

namespace halvik::range {
namespace {

bool same_shot(const StoredShot& stored, const WireShot& wire) {
    // Both sides went through the same decimal texts: equal values read back equal.
    return stored.score == wire.score && stored.x == wire.x && stored.y == wire.y;
}

}  // namespace

std::string shot_text(const std::string& score_text, double x, double y) {
    return score_text + " " + one_decimal_text(x) + " " + one_decimal_text(y);
}

void ResultBook::open_event(long long event_id) {
    event_id_ = event_id;
    matches_.clear();
    current_.clear();
    // A restarted program goes on with the event's matches: each lane's latest is current.
    for (const MatchRecord& m : store_.matches(event_id)) {
        matches_[m.id] = m;
        // A later record for the same lane overwrites the earlier one, so the lane ends on the
        // last match the store returns.
        current_[m.entry.lane] = m.id;
        // Stored shots are the sign that the match had begun; a lane without them comes back as
        // sighting until begin_match_phase is called.
        match_phase_[m.entry.lane] = !store_.shots(m.id).empty();
    }
}

long long ResultBook::start_match(const StartEntry& entry, const std::string& at) {
    const long long id = store_.add_match(event_id_, entry, at);
    matches_[id] = MatchRecord{id, event_id_, entry, at};
    current_[entry.lane] = id;
    // Also resets a lane whose previous match was being shot, so that its new sighters are not
    // stored as match shots.
    match_phase_[entry.lane] = false;
    return id;
}

void ResultBook::begin_match_phase(int lane) {
    // A lane without a current match is ignored, so the call is harmless before its start_match.
    if (current_.count(lane) != 0) match_phase_[lane] = true;
}

bool ResultBook::in_match_phase(int lane) const {
    const auto it = match_phase_.find(lane);
    return it != match_phase_.end() && it->second;
}

std::optional<long long> ResultBook::current_match(int lane) const {
    const auto it = current_.find(lane);
    if (it == current_.end()) return std::nullopt;
    return it->second;
}

const MatchRecord* ResultBook::match(long long id) const {
    const auto it = matches_.find(id);
    return it != matches_.end() ? &it->second : nullptr;
}

// Keeps score text and position as received and adds what the scorer derives. The scorer throws
// for a discipline it does not know, before the shot reaches the store.
StoredShot ResultBook::scored(const MatchRecord& m, int number, const WireShot& shot,
                              const std::string& source, const std::string& at) {
    const ScoredShot s =
        scorer_.score(m.entry.discipline, m.entry.decimals, shot.score, shot.x, shot.y);
    return StoredShot{m.id,   number,  shot.score_text, shot.score, s.counted, shot.x,
                      shot.y, s.inner, s.doubtful,      source,     at};
}

ResultBook::Outcome ResultBook::add_upload(int lane, int number, const WireShot& shot,
                                           const std::string& at) {
    const auto id = current_match(lane);
    if (!id) return Outcome::NO_MATCH;
    if (!in_match_phase(lane)) {
        store_.add_sighter(*id, number, shot.score_text, shot.x, shot.y, at);
        return Outcome::SIGHTER;
    }
    const MatchRecord& m = matches_.at(*id);
    // The store's refusal of a number it already holds is the duplicate test; the stored shots are
    // read just in that case, to tell a plain repeat from a changed score or position.
    if (store_.add_shot(scored(m, number, shot, "upload", at))) return Outcome::STORED;
    for (const StoredShot& stored : store_.shots(*id)) {
        if (stored.number == number && !same_shot(stored, shot)) {
            store_.add_difference({*id, number, shot_text(stored.score_text, stored.x, stored.y),
                                   shot_text(shot.score_text, shot.x, shot.y), at});
            return Outcome::DIFFERENT;
        }
    }
    return Outcome::DUPLICATE;
}

// With shots 1, 2, 3 and 5 stored and a list of four, shot 4 is filled in, shots 1 to 3 are
// compared, and shot 5 becomes a difference with an empty reported side. Without a current match
// the result is empty, and a sighting lane's list is not compared at all, because its numbers
// would clash with those of the match.
Reconciliation ResultBook::reconcile(int lane, const std::vector<WireShot>& shots,
                                     const std::string& at) {
    Reconciliation result;
    const auto id = current_match(lane);
    if (!id) return result;
    if (!in_match_phase(lane)) {
        result.sighting = true;
        return result;
    }
    const MatchRecord& m = matches_.at(*id);
    std::map<int, StoredShot> stored;
    // A snapshot from before anything is filled in, keyed by shot number for the lookups below.
    for (StoredShot& s : store_.shots(*id)) stored.emplace(s.number, std::move(s));
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const WireShot& listed = shots[i];
        const auto it = stored.find(number);
        if (it == stored.end()) {
            store_.add_shot(scored(m, number, listed, "all shots", at));
            ++result.filled;
        } else if (!same_shot(it->second, listed)) {
            result.differences.push_back(
                {*id, number, shot_text(it->second.score_text, it->second.x, it->second.y),
                 shot_text(listed.score_text, listed.x, listed.y), at});
        }
    }
    for (const auto& [number, s] : stored) {
        if (number > static_cast<int>(shots.size())) {
            result.differences.push_back({*id, number, shot_text(s.score_text, s.x, s.y), "", at});
        }
    }
    for (const ShotDifference& d : result.differences) store_.add_difference(d);
    return result;
}

Standing ResultBook::standing(long long match_id) {
    Standing s;
    const MatchRecord* m = match(match_id);
    const bool decimals = m != nullptr && m->entry.decimals;
    for (StoredShot& shot : store_.shots(match_id)) {
        ++s.shots;
        s.total = add_to_total(s.total, shot.counted, decimals);
        if (shot.inner) ++s.inner_tens;
        if (shot.doubtful) ++s.doubtful;
        // Moved last, after the other fields have been read; the final pass leaves the last shot
        // in the store's order.
        s.last_shot = std::move(shot);
    }
    return s;
}

std::vector<RankedCompetitor> ResultBook::ranking(int relay) {
    std::map<int, long long> latest;  // lane -> its latest match in this relay
    for (const auto& [id, m] : matches_) {
        // The map runs in ascending match id, so a lane's highest id in this relay wins. A later
        // match in another relay does not hide it, as it would if current_ were used.
        if (m.entry.relay == relay) latest[m.entry.lane] = id;
    }
    std::vector<Competitor> competitors;
    for (const auto& [lane, id] : latest) {
        const MatchRecord& m = matches_.at(id);
        Competitor c;
        c.lane = lane;
        c.shooter = m.entry.shooter;
        c.decimals = m.entry.decimals;
        for (const StoredShot& shot : store_.shots(id)) {
            c.total = add_to_total(c.total, shot.counted, c.decimals);
            if (shot.inner) ++c.inner_tens;
            c.scores.push_back(shot.counted);
        }
        competitors.push_back(std::move(c));
    }
    return rank_relay(std::move(competitors));
}

}  // namespace halvik::range
