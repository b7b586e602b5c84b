/*
 * Turns a report subcommand's arguments into checked options, and a saved session into newly
 * computed scores. The options lead to the archive and to the discipline's face, and rescore then
 * pairs the stored scores with the positions on that face. Usage errors are printed and returned
 * as an exit code, while a missing face or an archive that cannot be paired is thrown to the
 * caller.
 */
#include "tool_report_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "session/score_rules.h"

namespace halvik::tool {

namespace {

std::string known_disciplines() {
    std::string out;
    for (const DisciplineEntry& entry : discipline_catalogue()) {
        if (!out.empty()) out += ", ";
        out += entry.identifier;
    }
    return out;
}

}  // namespace

std::variant<ReportOptions, int> parse_report_options(const ReportCommand& command,
                                                      const Args& args) {
    ReportOptions o;
    std::vector<std::string> files;
    std::string discipline, output;
    CommandLine line(command.name, command.usage, command.description);
    CLI::App& app = line.app();
    app.add_option("SESSION.npz", files, "the saved session or the autosave file");
    app.add_option("--discipline", discipline, "the discipline (" + known_disciplines() + ")");
    app.add_option("-o", output, "the PDF file to write");
    // The parser keeps references to these mapped values until parse() fills them. Map nodes stay
    // in place as further options are inserted; a growing vector would leave the references
    // dangling.
    std::map<std::string, std::string> values;
    for (const auto& [option, help] : command.valued) app.add_option(option, values[option], help);
    std::map<std::string, bool> flags;
    for (const auto& [flag, help] : command.flags) app.add_flag(flag, flags[flag], help);
    if (const auto done = line.parse(args)) return *done;

    const char* tool = command.name.c_str();
    for (const auto& [option, value] : values) {
        // Copies only what was given, so contains() on the result tells an option given as empty
        // text from one left out.
        if (app.count(option) > 0) o.values[option] = value;
    }
    for (const auto& [flag, given] : flags) {
        if (given) o.flags.insert(flag);
    }
    if (files.size() != 1) {
        std::fprintf(stderr, "halvik-tool %s: needs exactly one SESSION.npz\n", tool);
        return 2;
    }
    o.archive = files[0];
    if (app.count("--discipline") == 0) {
        std::fprintf(stderr, "halvik-tool %s: --discipline ID is required (%s)\n", tool,
                     known_disciplines().c_str());
        return 2;
    }
    o.discipline = find_discipline(discipline);
    if (o.discipline == nullptr) {
        std::fprintf(stderr, "halvik-tool %s: unknown discipline \"%s\" (%s)\n", tool,
                     discipline.c_str(), known_disciplines().c_str());
        return 2;
    }
    if (output.empty()) {
        std::fprintf(stderr, "halvik-tool %s: -o FILE.pdf is required\n", tool);
        return 2;
    }
    // The argument's bytes are taken as UTF-8, whatever the platform's narrow encoding is.
    o.output = std::filesystem::path(std::u8string(output.begin(), output.end()));
    return o;
}

// Walks the stored scores in firing order with a second cursor, next, over the positions; each
// score either is a miss or uses up one position. Stored 9, 0, 10 with positions scoring 9.3 and
// 10.4 leaves one miss: the 0 meets 10.4, so it is the miss, and 10.4 goes to the third shot.
RescoredSession rescore(SessionArchiveData archive, const TargetFace& face, bool decimals) {
    RescoredSession r;
    const std::vector<double>& stored = archive.scores;
    const ShotList positions(archive.shots.rbegin(), archive.shots.rend());  // firing order
    if (positions.size() > stored.size()) {
        // Also keeps the unsigned subtraction below from wrapping.
        throw ArchiveError("the archive holds more positions than scores");
    }
    int misses_left = static_cast<int>(stored.size() - positions.size());
    // Stored zeros from place i on, to know when a zero must be a miss.
    std::vector<int> zeros_from(stored.size() + 1, 0);
    // Filled from the back; the extra last element stays 0, so i + 1 is a valid index for every
    // shot. Stored 0, 9, 0 gives 2, 1, 1, 0.
    for (std::size_t i = stored.size(); i-- > 0;) {
        zeros_from[i] = zeros_from[i + 1] + (stored[i] == 0.0 ? 1 : 0);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const bool left = next < positions.size();
        const FaceScore hit =
            left ? face.return_score(positions[next][0], positions[next][1]) : FaceScore{};
        bool miss = false;
        if (misses_left > 0) {
            // A zero whose position also scores 0 is ambiguous. It is the miss only when the zeros
            // after it are too few for the misses left: stored 0, 5 with one position scoring 0
            // makes the first shot the miss, whereas stored 0, 0 gives it the position and makes
            // the second the miss.
            miss =
                !left || (stored[i] == 0.0 && (hit.score > 0.0 || zeros_from[i + 1] < misses_left));
        }
        if (miss) {
            --misses_left;
            ++r.misses;
            r.counted.push_back(0.0);
            r.decimals.push_back(0.0);
            // next stays put, so the same position is tried against the following score.
            continue;
        }
        ++next;
        r.decimals.push_back(hit.score);
        r.position_decimals.push_back(hit.score);
        if (decimals) {
            r.counted.push_back(round_one_decimal(hit.score));
        } else {
            // Whole scoring cuts rather than rounds: 9.9 counts as 9. The shot number below counts
            // misses too, since i runs over all stored scores.
            r.counted.push_back(std::trunc(hit.score));
            if (hit.inner) r.inner_ten_list.push_back(static_cast<int>(i) + 1);
        }
    }
    // Moved only now, because stored refers into archive and the loops above read it.
    r.archive = std::move(archive);
    return r;
}

// The result keeps the order of positions, so a caller wanting firing order passes them that way
// round.
std::vector<double> decimal_scores_of(const ShotList& positions, const TargetFace& face) {
    std::vector<double> scores;
    scores.reserve(positions.size());
    for (const auto& p : positions)
        scores.push_back(round_one_decimal(face.return_score(p[0], p[1]).score));
    return scores;
}

SessionArchiveData load_archive(const ReportOptions& options) {
    SessionArchiveData archive = read_session_archive(options.archive);
    const std::string_view id = options.discipline->identifier;
    // Either of the two codes is accepted, since the file may be a saved session or the autosave;
    // a mismatch prints a note and the archive is still returned.
    if (archive.discipline != saved_discipline_code(id) &&
        archive.discipline != autosave_discipline_code(id)) {
        std::fprintf(stderr,
                     "note: the archive's discipline code %d is not that of \"%.*s\"; scoring "
                     "on its face all the same\n",
                     archive.discipline, int(id.size()), id.data());
    }
    return archive;
}

std::unique_ptr<TargetFace> discipline_face(const DisciplineEntry& discipline) {
    auto face = make_face(discipline.face_class);
    // Callers dereference the result unchecked, so an empty pointer must not get past here.
    if (!face) {
        throw std::runtime_error("no face \"" + std::string(discipline.face_class) + "\"");
    }
    return face;
}

}  // namespace halvik::tool
