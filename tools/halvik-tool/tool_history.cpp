// halvik-tool history --csv [--shots] [--shooter NAME] [--discipline ID] [--db FILE] [-o FILE]:
// the shooter's history as comma-separated values, one row per session or, with --shots, one
// row per shot with its session's id.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "core/data_dir.h"
#include "history/history_csv.h"
#include "history/history_database.h"
#include "tool_args.h"

namespace halvik::tool {

// Parses the options, settles which database to read, then streams the filtered rows to a file or
// standard output. A missing database, an output that cannot be opened or written, and a
// HistoryError each end in exit code 1.
int history(const Args& args) {
    bool csv = false;
    bool shots = false;
    std::string shooter, discipline, database, output;
    CommandLine line("history",
                     "history --csv [--shots] [--shooter NAME] [--discipline ID] [--db FILE] "
                     "[-o FILE]",
                     "Exports the shooter's history from the station's database as CSV.");
    CLI::App& app = line.app();
    app.add_flag("--csv", csv, "comma-separated values (RFC 4180)");
    app.add_flag("--shots", shots, "one row per shot instead of one per session");
    app.add_option("--shooter", shooter, "only this shooter's sessions");
    app.add_option("--discipline", discipline, "only this discipline (its identifier)");
    app.add_option("--db", database, "the history file (default: the data directory's)");
    app.add_option("-o", output, "the file to write (default: standard output)");
    if (const auto done = line.parse(args)) return *done;
    if (!csv) return line.usage_error("--csv is the one format there is: give it");

    const std::filesystem::path file =
        database.empty() ? data_dir_location() / kHistoryFileName : std::filesystem::path(database);
    // Checked before the database is opened, so that a wrong path is reported by name.
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "halvik-tool history: no history at %s\n", file.string().c_str());
        return 1;
    }
    // A field is set only for non-empty text, so --shooter "" filters no more than leaving the
    // option out.
    HistoryFilter filter;
    if (!shooter.empty()) filter.shooter = shooter;
    if (!discipline.empty()) filter.discipline = discipline;
    try {
        HistoryDatabase db(file);
        std::ofstream out_file;
        if (!output.empty()) {
            // Opened after the database, so a file that fails to open as a history leaves an
            // earlier export untouched. Binary mode keeps the line ends exactly as the writer
            // produces them.
            out_file.open(output, std::ios::binary);
            if (!out_file) {
                std::fprintf(stderr, "halvik-tool history: cannot write %s\n", output.c_str());
                return 1;
            }
        }
        // Both operands convert to the std::ostream base, so this binds a reference and copies no
        // stream.
        std::ostream& out = output.empty() ? std::cout : out_file;
        if (shots) {
            write_shots_csv(out, db.all_shots(filter));
        } else {
            write_sessions_csv(out, db.sessions(filter));
        }
        // Buffered bytes may fail only when they are pushed out, on a full disk for example, so
        // the flush has to come before the state is tested.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "halvik-tool history: the export was not written whole\n");
            return 1;
        }
    } catch (const HistoryError& e) {
        std::fprintf(stderr, "halvik-tool history: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace halvik::tool
