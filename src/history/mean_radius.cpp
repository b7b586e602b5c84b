/*
 * Takes the mean radius out of the full group statistics, answering an empty list before they are
 * computed.
 */
#include "history/mean_radius.h"

#include "session/group_statistics.h"

namespace halvik {

std::optional<double> mean_radius(const std::vector<std::array<double, 2>>& positions) {
    if (positions.empty()) return std::nullopt;
    return group_statistics(positions).mean_radius;
}

}  // namespace halvik
