#pragma once
// The read-only API's answers, built from the results store: the events, an event's relays,
// a relay's lanes as the board ranks them, a lane's shots.

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

#include "range_control/result_lists.h"
#include "range_control/result_store.h"
#include "range_web/json_text.h"
#include "range_web/publishing_store.h"

namespace halvik::range::web {

QJsonObject match_json(const MatchRecord& match);
QJsonObject shot_json(const StoredShot& shot);

QJsonArray events_json(const std::vector<EventName>& events);
// The relays of the event's start list, each with its lanes and shooters.
QJsonArray relays_json(ResultStore& store, long long event_id);
// The board: each lane's latest match of the relay, ranked, with its strings, total and inner
// tens.
QJsonArray lanes_json(ResultStore& store, long long event_id, int relay);
// The shots of the lane's latest match in the relay, in firing order.
QJsonArray shots_json(ResultStore& store, long long event_id, int relay, int lane);

// A result list: its title and each discipline's ranked lines.
QJsonObject result_list_json(const ResultList& list);

}  // namespace halvik::range::web
