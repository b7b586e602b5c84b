/*
 * Builds the web side's JSON from the results store, reading the store again on each call and
 * keeping nothing in between. The board and the shot list both pick a lane's match through the
 * same helper, so they agree on which match counts as the latest. Text fields go through
 * json_string, and the object for one match is also the start of a board row.
 */
#include "range_web/api_json.h"

#include <map>

#include "range_control/ranking.h"
#include "session/score_rules.h"

namespace halvik::range::web {
namespace {

QJsonArray numbers(const std::vector<double>& values) {
    QJsonArray array;
    for (double v : values) array.append(v);
    return array;
}

// The latest match of each lane of the relay (a lane sent "init" again starts a new one).
std::map<int, MatchRecord> latest_matches(ResultStore& store, long long event_id, int relay) {
    std::map<int, MatchRecord> latest;
    for (MatchRecord& m : store.matches(event_id)) {
        if (m.entry.relay != relay) continue;
        auto& slot = latest[m.entry.lane];
        // Ids decide, not the order in which the store returns the matches: with 4 and 9 on one
        // lane, 9 stays whichever comes first. The record is moved out, so m must not be read
        // after this line.
        if (m.id > slot.id) slot = std::move(m);
    }
    return latest;
}

}  // namespace

// lanes_json adds its own keys to this object, so a key called rank, shots, strings, total or
// inner_tens here would be overwritten there.
QJsonObject match_json(const MatchRecord& match) {
    return QJsonObject{{"match", match.id},
                       {"event", match.event_id},
                       {"relay", match.entry.relay},
                       {"lane", match.entry.lane},
                       {"shooter", json_string(match.entry.shooter)},
                       {"club", json_string(match.entry.club)},
                       {"discipline", json_string(match.entry.discipline)},
                       {"shots_planned", match.entry.shots},
                       {"decimals", match.entry.decimals}};
}

QJsonObject shot_json(const StoredShot& shot) {
    return QJsonObject{{"match", shot.match_id},
                       {"number", shot.number},
                       {"score", json_string(shot.score_text)},
                       {"counted", shot.counted},
                       {"x", shot.x},
                       {"y", shot.y},
                       {"inner", shot.inner},
                       {"doubtful", shot.doubtful}};
}

QJsonArray events_json(const std::vector<EventName>& events) {
    QJsonArray array;
    for (const auto& e : events)
        array.append(QJsonObject{{"id", e.id}, {"name", json_string(e.name)}});
    return array;
}

QJsonArray relays_json(ResultStore& store, long long event_id) {
    // The map gathers entries by relay whatever their order in the list and yields the relays in
    // ascending number; within a relay the lanes keep the start list's order.
    std::map<int, QJsonArray> relays;
    const StartList list = store.start_list(event_id);
    for (const StartEntry& e : list.entries()) {
        relays[e.relay].append(QJsonObject{
            {"lane", e.lane}, {"shooter", json_string(e.shooter)}, {"club", json_string(e.club)}});
    }
    QJsonArray array;
    for (const auto& [relay, lanes] : relays) {
        array.append(QJsonObject{{"relay", relay}, {"lanes", lanes}});
    }
    return array;
}

QJsonArray lanes_json(ResultStore& store, long long event_id, int relay) {
    const auto latest = latest_matches(store, event_id, relay);
    std::vector<Competitor> competitors;
    for (const auto& [lane, m] : latest) {
        Competitor c;
        c.lane = lane;
        c.shooter = m.entry.shooter;
        c.decimals = m.entry.decimals;
        for (const StoredShot& shot : store.shots(m.id)) {
            // The total is rebuilt shot by shot under the lane's own decimals setting. A match
            // without shots is still ranked, with an empty score list.
            c.total = add_to_total(c.total, shot.counted, c.decimals);
            if (shot.inner) ++c.inner_tens;
            c.scores.push_back(shot.counted);
        }
        competitors.push_back(std::move(c));
    }
    QJsonArray array;
    for (const RankedCompetitor& r : rank_relay(std::move(competitors))) {
        const Competitor& c = r.competitor;
        // Ranking may reorder the competitors, so the lane number leads back to the match record.
        // It is unique because latest holds one match per lane.
        QJsonObject row = match_json(latest.at(c.lane));
        row["rank"] = r.place;
        row["shots"] = static_cast<int>(c.scores.size());
        row["strings"] = numbers(string_totals(c.scores, c.decimals));
        row["total"] = c.total;
        row["inner_tens"] = c.inner_tens;
        array.append(row);
    }
    return array;
}

QJsonArray shots_json(ResultStore& store, long long event_id, int relay, int lane) {
    const auto latest = latest_matches(store, event_id, relay);
    QJsonArray array;
    const auto it = latest.find(lane);
    // A lane without a match in this relay gives an empty array, the same answer as a match that
    // has no shots.
    if (it == latest.end()) return array;
    for (const StoredShot& shot : store.shots(it->second.id)) array.append(shot_json(shot));
    return array;
}

QJsonObject result_list_json(const ResultList& list) {
    QJsonArray groups;
    for (const ResultList::Group& g : list.groups) {
        QJsonArray lines;
        // Places, totals and strings are taken as the list holds them, in its order; nothing is
        // ranked again here.
        for (const ResultLine& l : g.lines) {
            lines.append(QJsonObject{{"place", l.place},
                                     {"relay", l.entry.relay},
                                     {"lane", l.entry.lane},
                                     {"shooter", json_string(l.entry.shooter)},
                                     {"club", json_string(l.entry.club)},
                                     {"decimals", l.entry.decimals},
                                     {"shots", l.shots},
                                     {"strings", numbers(l.strings)},
                                     {"total", l.total},
                                     {"inner_tens", l.inner_tens}});
        }
        groups.append(QJsonObject{{"discipline", json_string(g.discipline)}, {"lines", lines}});
    }
    return QJsonObject{{"title", json_string(list.title)}, {"groups", groups}};
}

}  // namespace halvik::range::web
