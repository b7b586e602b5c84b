#pragma once
// Runs the command language against the engine: one line at a time, the event loop running
// between lines and during waits, the engine ticked ten times a second.

#include <istream>
#include <memory>

#include "range_control/range_engine.h"

namespace halvik::range {

// Reads lines from a thread of its own (standard input may block), so the event loop never
// waits on the input. Returns when the input ends or says quit, once the commands sent have
// been answered or given up.
// The reading thread shares the stream, so it may outlive this call (standard input may
// block in a read after quit).
int run_headless(RangeEngine& engine, std::shared_ptr<std::istream> input);

// The same without the closing line: the officer's window runs a script this way before it
// opens (an opening of event, start list and discovery, as the range demo gives it).
int run_commands(RangeEngine& engine, std::shared_ptr<std::istream> input);

}  // namespace halvik::range
