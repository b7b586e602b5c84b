#pragma once
// Where the results of a range live: events, their start lists, the matches (one lane in one
// relay, from its "init"), every shot and note as it arrived, and the differences found when a
// station's own list was compared with what had been stored. One interface, so that another
// database can stand behind it.

#include <optional>
#include <string>
#include <vector>

#include "range_control/start_list.h"

namespace halvik::range {

struct MatchRecord {
    long long id = 0;
    long long event_id = 0;
    StartEntry entry;  // relay, lane and the six lines of its "init"
    std::string started_at;
};

struct StoredShot {
    long long match_id = 0;
    int number = 0;          // the station's shot number, from 1
    std::string score_text;  // as the station sent it
    double score = 0;        // the decimal score read from the text
    double counted = 0;      // as the station counts it (integer or one decimal)
    double x = 0;            // mm, as sent (rounded to 0.1 mm)
    double y = 0;
    bool inner = false;
    bool doubtful = false;
    std::string source;  // "upload" or "all shots"
    std::string received_at;
    bool operator==(const StoredShot&) const = default;
};

struct EventName {
    long long id = 0;
    std::string name;
    bool operator==(const EventName&) const = default;
};

struct ShotDifference {
    long long match_id = 0;
    int number = 0;
    std::string stored;    // "score x y" as stored, or empty
    std::string reported;  // the same from the station's list, or empty
    std::string found_at;
};

class ResultStore {
  public:
    virtual ~ResultStore() = default;
    // The event of this name, made when it does not exist yet.
    virtual long long open_event(const std::string& name) = 0;
    // Every event of the database, the oldest first.
    virtual std::vector<EventName> events() = 0;
    // Replaces the event's start list.
    virtual void save_start_list(long long event_id, const StartList& list) = 0;
    virtual StartList start_list(long long event_id) = 0;
    virtual long long add_match(long long event_id, const StartEntry& entry,
                                const std::string& at) = 0;
    virtual std::vector<MatchRecord> matches(long long event_id) = 0;
    // False, and nothing written, when the match already has a shot of that number.
    virtual bool add_shot(const StoredShot& shot) = 0;
    virtual std::vector<StoredShot> shots(long long match_id) = 0;
    // A shot uploaded before the match started: the station counts its sighters as shots 1, 2,
    // ... and empties its session when the match starts. Kept as it came, never ranked.
    virtual void add_sighter(long long match_id, int number, const std::string& score_text,
                             double x, double y, const std::string& at) = 0;
    virtual int sighters(long long match_id) = 0;
    // A note belongs to the lane's match, or to none (match id 0).
    virtual void add_note(long long match_id, int lane, const std::string& text,
                          const std::string& at) = 0;
    virtual std::vector<std::string> notes(long long match_id) = 0;
    virtual void add_difference(const ShotDifference& difference) = 0;
    virtual std::vector<ShotDifference> differences(long long match_id) = 0;
};

}  // namespace halvik::range
