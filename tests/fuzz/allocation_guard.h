#pragma once
// The largest allocation the readers under test made, and how many requests the guard refused.

#include <cstddef>

namespace halvik::testing {

// Far above anything a well-formed session archive, settings or calibration file needs.
inline constexpr std::size_t kAllocationLimit = std::size_t{256} << 20;

struct AllocationRecord {
    std::size_t largest = 0;
    std::size_t refused = 0;
};

AllocationRecord allocation_record();
void reset_allocation_record();

}  // namespace halvik::testing
