/*
 * Keeps one row per lane in lane order. The setters all reach it through row(), which creates a
 * missing row with the default port, so a call for a new lane always has a row to write to.
 * Silence and a failed send both set lost_since and only heard() clears it, so a lane lost either
 * way is reported restored once.
 */
#include "range_control/lane_table.h"

namespace halvik::range {

LaneRow& LaneTable::row(int lane) {
    auto [it, made] = rows_.try_emplace(lane);
    if (made) {
        it->second.lane = lane;
        it->second.port = default_port_;
    }
    return it->second;
}

void LaneTable::set_station(int lane, const std::string& address, int port) {
    LaneRow& r = row(lane);
    r.address = address;
    if (port != 0) r.port = port;
}

bool LaneTable::heard(int lane, const std::string& address, double now) {
    LaneRow& r = row(lane);
    r.address = address;
    r.last_message = now;
    const bool restored = r.lost_since.has_value();
    r.lost_since.reset();
    return restored;
}

void LaneTable::set_status(int lane, const std::string& status) {
    row(lane).status = status;
}

void LaneTable::unreachable(int lane, double now) {
    LaneRow& r = row(lane);
    if (!r.lost_since) r.lost_since = now;
}

void LaneTable::not_followed(int lane, const std::string& what, const std::string& late_status) {
    row(lane).not_followed = what;
    row(lane).late_status = late_status;
}

void LaneTable::followed(int lane) {
    row(lane).not_followed.clear();
    row(lane).late_status.clear();
}

std::vector<int> LaneTable::mark_silent(double now) {
    std::vector<int> lost;
    for (auto& [lane, r] : rows_) {
        // A lane that was set up but has not been heard keeps last_message at 0 and is passed
        // over. One last heard at 100 is lost from 130 on, and the lost_since test keeps it from
        // being listed twice.
        if (r.last_message > 0 && !r.lost_since && now - r.last_message >= kLostAfter) {
            r.lost_since = now;
            lost.push_back(lane);
        }
    }
    return lost;
}

const LaneRow* LaneTable::find(int lane) const {
    const auto it = rows_.find(lane);
    return it != rows_.end() ? &it->second : nullptr;
}

}  // namespace halvik::range
