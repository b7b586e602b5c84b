// The workflow's inputs: the session archive, the shot distance file and typed distances.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "calibration/self_calibrate.h"
#include "core/console.h"
#include "core/prompter.h"
#include "session/npz_reader.h"

namespace halvik {
namespace {

std::string trimmed(const std::string& text) {
    // The carriage return is in the set because getline cuts only the line feed and can leave it
    // at the end of a line.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) fields.push_back(trimmed(field));
    // getline yields no field after a closing separator, so "1;2;" would give two fields; this
    // adds the empty third.
    if (!line.empty() && line.back() == ';') fields.emplace_back();
    return fields;
}

std::optional<double> number_of(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped.
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    // The whole field must be a number: "12,5" stops at the comma and is refused, as are "inf" and
    // "nan", which from_chars does parse.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// A reading of 82 is 0 degrees and gives 331.3; at 23/97 degrees per count, 179 is 23 degrees and
// gives 345.238.
double sound_speed_at_reading(double reading) {
    const double degrees = (reading - 82.0) * kDegreesPerCount;
    return 331.3 + 0.606 * degrees;
}

// Expects a header with a label and n shot fields, then n lines of a label and distances,
// separated by semicolons. Only the cells right of the diagonal are read, and mirrored; the others
// may be blank, and lines beyond the first n + 1 are ignored.
DistanceMatrix self_calibrate::load_shot_distances(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw CalibrationInputError("cannot open the shot distance file " + file.string());
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Blank lines are dropped here, so the line numbers in the messages below count only lines
        // that hold text.
        if (!trimmed(line).empty()) lines.push_back(line);
    }
    const std::string name = file.filename().string();
    if (lines.empty()) {
        throw CalibrationInputError("the shot distance file " + name + " is empty");
    }
    const std::size_t fields = fields_of(lines[0]).size();
    if (fields < 2) {
        throw CalibrationInputError("the header of " + name + " names no shot");
    }
    const std::size_t n = fields - 1;
    if (lines.size() < n + 1) {
        throw CalibrationInputError(name + " names " + std::to_string(n) + " shots but has " +
                                    std::to_string(lines.size() - 1) + " distance lines");
    }
    DistanceMatrix d(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a) {
        const auto row = fields_of(lines[a + 1]);
        for (std::size_t b = a + 1; b < n; ++b) {
            const std::size_t field = b + 1;  // after the label
            const auto value = field < row.size() ? number_of(row[field]) : std::nullopt;
            if (!value || *value < 0) {
                throw CalibrationInputError(
                    name + ": no distance between shots " + std::to_string(a + 1) + " and " +
                    std::to_string(b + 1) + " (line " + std::to_string(a + 2) + ", field " +
                    std::to_string(field + 1) + ")");
            }
            d[a][b] = *value;
            d[b][a] = *value;
        }
    }
    return d;
}

DistanceMatrix self_calibrate::manual_dist_enter(int n) {
    // The lower limit keeps a negative count from turning into a huge unsigned size.
    const auto size = static_cast<std::size_t>(std::max(n, 0));
    DistanceMatrix d(size, std::vector<double>(size, 0.0));
    for (std::size_t a = 0; a < size; ++a) {
        for (std::size_t b = a + 1; b < size; ++b) {
            char prompt[80];
            std::snprintf(prompt, sizeof prompt, "Enter distance between shots %d and %d ",
                          static_cast<int>(a + 1), static_cast<int>(b + 1));
            std::optional<double> answer;
            if (io_.prompter)
                answer = io_.prompter->ask_real("Manual shot enter", prompt, 0, 0, 1000);
            // One answer fills both halves of the matrix, so five shots take ten questions. A 0
            // left between shots 1 and 2 puts them at the same place, which calc_group refuses.
            d[a][b] = answer.value_or(0.0);
            d[b][a] = d[a][b];
        }
    }
    return d;
}

void self_calibrate::load_data(const std::filesystem::path& raw_file,
                               const std::optional<std::filesystem::path>& distance_file) {
    SessionArchiveData archive;
    try {
        archive = read_session_archive(raw_file);
    } catch (const ArchiveError& e) {
        throw CalibrationInputError(e.what());  // names the file
    }
    // Frames and readings are stored oldest first, positions newest first: all taken in
    // reverse.
    rawdata.assign(archive.raw.rbegin(), archive.raw.rend());
    for (const auto& frame : rawdata) {
        for (int capture : frame) {
            // A count has to fit 16 unsigned bits; a single value outside refuses the file before
            // anything is solved.
            if (capture < 0 || capture > 65535) {
                throw CalibrationInputError("the raw data of " + raw_file.string() +
                                            " are not timer counts");
            }
        }
    }
    ETS_shots.clear();
    for (auto row = archive.shots.rbegin(); row != archive.shots.rend(); ++row) {
        ETS_shots.push_back({(*row)[0], (*row)[1]});
    }
    tempdata.assign(archive.temp.rbegin(), archive.temp.rend());

    const std::size_t n = ETS_shots.size();
    // The three lists belong together by position, so unequal lengths would tie frames to the
    // readings and positions of other shots.
    if (rawdata.size() != n || tempdata.size() != n) {
        throw CalibrationInputError(raw_file.filename().string() + " holds " + std::to_string(n) +
                                    " shots but " + std::to_string(rawdata.size()) +
                                    " frames and " + std::to_string(tempdata.size()) +
                                    " temperature readings");
    }
    if (n < 3) {
        console::line("Too few shots");
        throw CalibrationInputError("the session file holds " + std::to_string(n) +
                                    " shots, at least 3 are needed");
    }

    // At least three readings are present by now, so the division is defined. The mean and its
    // speed replace the candidate's start values, and the first speed sweep tries values around
    // this speed.
    cal_temp = std::accumulate(tempdata.begin(), tempdata.end(), 0.0) /
               static_cast<double>(tempdata.size());
    v = sound_speed_at_reading(cal_temp);
    console::printf("Calibration temperature reading %.2f, sound speed %.3f", cal_temp, v);

    const DistanceMatrix measured = distance_file ? load_shot_distances(*distance_file)
                                                  : manual_dist_enter(static_cast<int>(n));
    if (measured.size() != n) {
        console::line("Shots don't match");
        throw CalibrationInputError("Shots don't match: " + std::to_string(measured.size()) +
                                    " measured shots for " + std::to_string(n) + " located shots");
    }
    const auto group = calc_group(measured);
    if (!group) {
        throw CalibrationInputError("the measured distances do not rebuild a group");
    }
    // Puts the rebuilt holes in the order of the stored positions, so the distances may list them
    // in another order. That order is oldest first while the frames are newest first, hence the
    // reversal: with three shots, hole 0 then belongs to rawdata[0] and ETS_shots[2].
    measured_hits = match_shots(ETS_shots, *group);
    std::reverse(measured_hits.begin(), measured_hits.end());
    // Computed from the reversed group so that row i belongs to rawdata[i], as the distance fit
    // requires; `measured` still has the order in which the distances were given.
    meas_dist = calc_distances(measured_hits);
}

}  // namespace halvik
