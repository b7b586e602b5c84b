#pragma once
// The results store the command line chose: the SQLite file in the data directory, or the
// PostgreSQL database that --database names.

#include <memory>
#include <string>

#include "range_control/result_store.h"
#include "range_options.h"

namespace halvik::range {

// Throws StoreError when the store cannot be opened; `where` says what was opened, without a
// password.
std::unique_ptr<ResultStore> open_store(const RangeOptions& options, std::string& where);

}  // namespace halvik::range
