/*
 * Each write goes to the wrapped store first and is announced on the live feed afterwards, so
 * whoever reads back on an event finds the data stored. The map matches_ links the writes:
 * open_event and add_match fill it, and add_shot looks up the shot's match there to add event,
 * relay and lane.
 */
#include "range_web/publishing_store.h"

#include <QJsonObject>
#include <algorithm>

#include "range_web/api_json.h"
#include "range_web/json_text.h"

namespace halvik::range::web {

long long PublishingStore::open_event(const std::string& name) {
    const long long id = store_.open_event(name);
    // Stored matches are read only the first time an id turns up.
    if (std::find(opened_.begin(), opened_.end(), id) == opened_.end()) {
        opened_.push_back(id);
        // An event stored before a restart: its matches' shots still name their lane.
        for (MatchRecord& m : store_.matches(id)) matches_[m.id] = std::move(m);
    }
    return id;
}

void PublishingStore::save_start_list(long long event_id, const StartList& list) {
    store_.save_start_list(event_id, list);
    feed_.publish("startlist", json_bytes(QJsonObject{{"event", event_id}}));
}

long long PublishingStore::add_match(long long event_id, const StartEntry& entry,
                                     const std::string& at) {
    const long long id = store_.add_match(event_id, entry, at);
    const MatchRecord record{id, event_id, entry, at};
    matches_[id] = record;
    feed_.publish("match", json_bytes(match_json(record)));
    return id;
}

bool PublishingStore::add_shot(const StoredShot& shot) {
    // A shot the store turns down is not announced.
    if (!store_.add_shot(shot)) return false;
    QJsonObject data = shot_json(shot);
    // A shot of an unknown match is still published, without these three fields.
    if (const auto it = matches_.find(shot.match_id); it != matches_.end()) {
        data["event"] = it->second.event_id;
        data["relay"] = it->second.entry.relay;
        data["lane"] = it->second.entry.lane;
    }
    feed_.publish("shot", json_bytes(data));
    return true;
}

}  // namespace halvik::range::web
