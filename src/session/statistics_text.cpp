/*
 * Turns shot entries into lines of group figures. The panel first cuts out its range of entries,
 * drops those without a position, has the statistics computed from the rest and hands them to one
 * block writer, shared by string, session and sighters. Entries without a position are counted
 * separately and show only in a block's title line.
 */
#include "session/statistics_text.h"

#include <algorithm>
#include <cstdio>

namespace halvik {
namespace {

// The result is cut to 159 characters. The values pass through C varargs, so each must match its
// conversion and a std::string cannot be given.
std::string format(const char* pattern, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

std::string interval_text(const std::optional<Interval>& interval) {
    if (!interval) return "";
    return format("  95%%: %.2f to %.2f", interval->low, interval->high);
}

}  // namespace

ShotList positions_of(const std::vector<ShotSnapshotEntry>& entries, std::size_t from,
                      std::size_t to) {
    ShotList positions;
    to = std::min(to, entries.size());
    for (std::size_t i = from; i < to; ++i) {
        if (entries[i].position) positions.push_back(*entries[i].position);
    }
    return positions;
}

std::string group_block(const std::string& title, const GroupStatistics& stats, double calibre,
                        int misses) {
    std::string text = title + format(": %d shot%s", stats.count, stats.count == 1 ? "" : "s");
    if (misses > 0) text += format(" (+%d miss%s)", misses, misses == 1 ? "" : "es");
    text += "\n";
    // A group of misses alone ends here with its title line, such as "SESSION: 0 shots (+2
    // misses)".
    if (stats.count == 0) return text;
    const ClockDirection direction = clock_direction(stats.mean);
    text += format(" Mean point x %+.2f  y %+.2f mm  (%d o'clock, %.2f mm)\n", stats.mean[0],
                   stats.mean[1], direction.hour, direction.distance);
    // Only the x interval is tested, so the y interval must be present whenever x is.
    if (stats.mean_x_interval) {
        text += format("   95%%: x %+.2f to %+.2f  y %+.2f to %+.2f\n", stats.mean_x_interval->low,
                       stats.mean_x_interval->high, stats.mean_y_interval->low,
                       stats.mean_y_interval->high);
    }
    text += format(" Mean radius %.2f mm", stats.mean_radius) +
            interval_text(stats.mean_radius_interval) + "\n";
    // Half a calibre is added at either end of the spread: 20.00 mm with a calibre of 4.50 gives
    // 24.50.
    text += format(" Extreme spread %.2f mm (edge to edge %.2f), no interval\n",
                   stats.extreme_spread, stats.extreme_spread + calibre);
    if (stats.sd_x) {
        text += format(" SD x %.2f mm", *stats.sd_x) + interval_text(stats.sd_x_interval) + "\n";
        text += format(" SD y %.2f mm", *stats.sd_y) + interval_text(stats.sd_y_interval) + "\n";
    }
    // This text is not a format pattern, so its percent sign stands single.
    if (stats.count < 3) text += " 95% intervals from 3 shots\n";
    return text;
}

std::string statistics_panel_text(const std::vector<ShotSnapshotEntry>& counted, std::size_t upto,
                                  const ShotList& sighters, double calibre) {
    upto = std::min(upto, counted.size());
    auto misses = [&](std::size_t from) {
        return static_cast<int>(std::count_if(counted.begin() + static_cast<long>(from),
                                              counted.begin() + static_cast<long>(upto),
                                              [](const auto& e) { return !e.position; }));
    };
    // Picks the last string begun: upto 10 gives 9 / 10 * 10 = 0, still string 1, while 11 gives
    // 10, string 2. Zero is handled apart because the unsigned subtraction would wrap.
    const std::size_t string_start = upto == 0 ? 0 : (upto - 1) / 10 * 10;
    std::string text = group_block(format("STRING %zu", string_start / 10 + 1),
                                   group_statistics(positions_of(counted, string_start, upto)),
                                   calibre, misses(string_start));
    text += group_block("SESSION", group_statistics(positions_of(counted, 0, upto)), calibre,
                        misses(0));
    if (!sighters.empty()) {
        text += group_block("SIGHTERS (not counted)", group_statistics(sighters), calibre);
    }
    return text;
}

std::string direction_text(double x, double y) {
    return format("at %d o'clock", clock_direction({x, y}).hour);
}

}  // namespace halvik
