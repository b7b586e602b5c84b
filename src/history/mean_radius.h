#pragma once
// The mean radius of a group: the mean distance of the positions from their mean point.

#include <array>
#include <optional>
#include <vector>

namespace halvik {

// Nothing for no positions.
std::optional<double> mean_radius(const std::vector<std::array<double, 2>>& positions);

}  // namespace halvik
