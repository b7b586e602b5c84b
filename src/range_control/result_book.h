#pragma once
// The results as they arrive: each lane's current match (made by the last "init" sent to it,
// since the wire carries no match id), every shot stored once under (match, shot number) and
// scored as the station counts it, and the comparison with a station's own list of shots.
// Until its match starts a lane is sighting: the station numbers its sighters as shots and
// starts again at 1 with the match, so what comes before is kept apart as sighters.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "range_control/ranking.h"
#include "range_control/result_store.h"
#include "range_control/shot_scorer.h"
#include "range_control/station_message.h"

namespace halvik::range {

// What a lane stands at in its match.
struct Standing {
    int shots = 0;
    double total = 0;
    int inner_tens = 0;
    std::optional<StoredShot> last_shot;
    int doubtful = 0;
};

struct Reconciliation {
    bool sighting = false;  // the lane's match has not started: its list holds sighters
    int filled = 0;         // shots the station listed that were missing here, now stored
    std::vector<ShotDifference> differences;
};

class ResultBook {
  public:
    ResultBook(ResultStore& store, ShotScorer& scorer) : store_(store), scorer_(scorer) {}

    void open_event(long long event_id);
    // A new match for the entry's lane; later shots from that lane belong to it.
    long long start_match(const StartEntry& entry, const std::string& at);
    std::optional<long long> current_match(int lane) const;
    // The lane's match has started (the "start match" went out, or the station reports it).
    void begin_match_phase(int lane);
    bool in_match_phase(int lane) const;
    const MatchRecord* match(long long id) const;

    enum class Outcome { STORED, DUPLICATE, DIFFERENT, NO_MATCH, SIGHTER };
    // A shot upload from the lane. A number stored already is kept as it was; a different
    // score or position under it is stored as a difference.
    Outcome add_upload(int lane, int number, const WireShot& shot, const std::string& at);
    // The station's list of its match shots (number = place in the list, from 1): what is
    // missing is stored, what differs is recorded, stored shots the station does not list are
    // differences too.
    Reconciliation reconcile(int lane, const std::vector<WireShot>& shots, const std::string& at);

    Standing standing(long long match_id);
    // The lanes of the relay with a match, in ranking order (each lane's latest match).
    std::vector<RankedCompetitor> ranking(int relay);

  private:
    StoredShot scored(const MatchRecord& m, int number, const WireShot& shot,
                      const std::string& source, const std::string& at);
    ResultStore& store_;
    ShotScorer& scorer_;
    long long event_id_ = 0;
    std::map<long long, MatchRecord> matches_;
    std::map<int, long long> current_;  // lane -> match
    std::map<int, bool> match_phase_;   // lane -> its match has started
};

// "10.4 -3.2 41.1": a shot as it reads in a difference.
std::string shot_text(const std::string& score_text, double x, double y);

}  // namespace halvik::range
