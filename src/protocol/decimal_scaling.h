#pragma once
// Scaling a number to an integer count on its decimal value rather than on its binary
// approximation: 300.03 is 300.029999... in binary, yet 100 x 300.03 must give 30003, so that a
// calibration read from a target and sent back unchanged arrives byte-identical.

#include <cstdint>
#include <optional>

namespace halvik {

enum class Rounding { TRUNCATE, HALF_EVEN };

// |10^shift x value + offset| in the given rounding, where value is taken as its shortest
// decimal text. None for a result above max or not finite; with `negative_fails`, none also
// for a negative result that does not round to zero.
std::optional<std::uint64_t> scale_decimal(double value, int shift, std::int64_t offset,
                                           Rounding rounding, bool negative_fails = false,
                                           std::uint64_t max = 65535);

}  // namespace halvik
