#pragma once
// What the report subcommands share: their options and a saved session scored again on the
// discipline's face.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "session/discipline_catalogue.h"
#include "session/npz_reader.h"
#include "tool_args.h"

namespace halvik::tool {

// The command line of one report subcommand: the archive, the options with a value, the flags.
struct ReportOptions {
    std::filesystem::path archive;
    std::filesystem::path output;
    const DisciplineEntry* discipline = nullptr;
    std::map<std::string, std::string> values;  // option -> value, when given
    std::set<std::string> flags;
};

// What a report subcommand takes besides SESSION.npz, --discipline and -o (both required).
struct ReportCommand {
    std::string name;
    std::string usage;  // after "halvik-tool "
    std::string description;
    std::map<std::string, std::string> valued;  // option -> its help text
    std::map<std::string, std::string> flags;   // flag -> its help text
};

// The options, or the exit code when the subcommand ends here (usage errors are printed).
std::variant<ReportOptions, int> parse_report_options(const ReportCommand& command,
                                                      const Args& args);

// A saved session with every score worked out again from its position.
struct RescoredSession {
    SessionArchiveData archive;
    std::vector<double> counted;   // as the session counts them: whole or one decimal; miss 0
    std::vector<double> decimals;  // the face's decimal scores; a miss 0.0
    std::vector<double> position_decimals;  // the same without the misses: one per position
    std::vector<int> inner_ten_list;        // 1-based shot numbers, integer scoring only
    int misses = 0;
};

// Scores the archive's positions on `face`, pairing them with the stored scores in firing
// order. The archive holds a score but no position for a miss; a stored 0 with no position left
// for it, or whose next position would score more than 0, is taken for the miss.
RescoredSession rescore(SessionArchiveData archive, const TargetFace& face, bool decimals);

// Scores of positions (any order), one decimal each, as a session in decimal scoring counts them.
std::vector<double> decimal_scores_of(const ShotList& positions, const TargetFace& face);

// Reads the archive, prints a note when its discipline code is not that of the given one.
// Throws ArchiveError.
SessionArchiveData load_archive(const ReportOptions& options);

// The discipline's face from the catalogue; throws std::runtime_error when there is none.
std::unique_ptr<TargetFace> discipline_face(const DisciplineEntry& discipline);

}  // namespace halvik::tool
