#pragma once
// The text of the shooting window's statistics panel: the group figures of the last string of
// ten and of the whole session, and those of the sighters, one block each.

#include <string>
#include <vector>

#include "core/shot_snapshot.h"
#include "faces/draw_functions.h"
#include "session/group_statistics.h"

namespace halvik {

// One block: a title line and the figures of the group; `calibre` turns the extreme spread
// into the group size edge to edge. `misses` are counted shots without a position.
std::string group_block(const std::string& title, const GroupStatistics& stats, double calibre,
                        int misses = 0);

// The whole panel for the counted shots 1..`upto` (misses included, firing order) and the
// kept sighters.
std::string statistics_panel_text(const std::vector<ShotSnapshotEntry>& counted, std::size_t upto,
                                  const ShotList& sighters, double calibre);

// The positions of entries [from, to) that have one.
ShotList positions_of(const std::vector<ShotSnapshotEntry>& entries, std::size_t from,
                      std::size_t to);

// "at 2 o'clock" for a shot at that position.
std::string direction_text(double x, double y);

}  // namespace halvik
