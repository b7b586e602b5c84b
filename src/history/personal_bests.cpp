/*
 * Goes through the sessions once and keeps a running best per pair of discipline and counted shots
 * in an ordered map, whose order becomes that of the result. The best total and the smallest mean
 * radius are tracked apart, so they may come from different sessions.
 */
#include "history/personal_bests.h"

#include <map>

#include "history/history_csv.h"

namespace halvik {

std::vector<PersonalBest> personal_bests(const std::vector<HistorySession>& sessions) {
    std::map<std::pair<std::string, int>, PersonalBest> bests;
    for (const HistorySession& s : sessions) {  // oldest first: an equal later one stays out
        if (s.shots_counted == 0) continue;
        const auto key = std::pair{s.discipline, s.shots_counted};
        auto found = bests.find(key);
        // Settled before the entry is created: a fresh entry has total 0, which a first session
        // totalling 0 would not beat, and its id and date would stay unset.
        const bool better =
            found == bests.end() || s.total > found->second.total ||
            (s.total == found->second.total && s.inner_tens > found->second.inner_tens);
        if (found == bests.end()) {
            PersonalBest fresh;
            fresh.discipline = s.discipline;
            fresh.shots = s.shots_counted;
            found = bests.emplace(key, std::move(fresh)).first;
        }
        PersonalBest& best = found->second;
        if (better) {
            best.session_id = s.id;
            best.total = s.total;
            best.inner_tens = s.inner_tens;
            best.date = session_date_text(s);
        }
        if (s.mean_radius &&
            (!best.smallest_mean_radius || *s.mean_radius < *best.smallest_mean_radius)) {
            best.smallest_mean_radius = s.mean_radius;
        }
    }
    std::vector<PersonalBest> out;
    for (auto& [key, best] : bests) out.push_back(std::move(best));
    return out;
}

}  // namespace halvik
