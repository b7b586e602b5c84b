// halvik-tool: the command-line companion for service work.
//
// Each subcommand lives in a file of its own (tool_<name>.cpp) with one entry function. To add
// one: declare its entry function below and add one line to `subcommands`. Nothing else here
// needs to change. An entry parses its own arguments (a CommandLine, tool_args.h) and returns
// the process exit code: 0 done, 1 failed, 2 bad usage.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tool_args.h"

namespace halvik::tool {

int face(const Args& args);
int score(const Args& args);
int locate(const Args& args);
int calibrate(const Args& args);
int report(const Args& args);
int shots_report(const Args& args);
int ammo_report(const Args& args);
int accuracy(const Args& args);
int witness(const Args& args);
int history(const Args& args);

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    int (*run)(const Args&);
};

constexpr Subcommand subcommands[] = {
    {"face", "face CLASS [--shot X,Y[,N]]... [--calibre MM] [--numbers] -o FILE.png", face},
    {"score", "score CLASS X Y", score},
    {"locate",
     "locate [--precise] [--cal FILE] [--fw VERSION] (ICR1 ICR3 ICR4 ICR5 TEMP | --session "
     "FILE.npz)",
     locate},
    {"calibrate",
     "calibrate ARCHIVE.npz [DISTANCES.csv] [--fw VERSION] [--mode all|v] [--cal FILE] [-o FILE]",
     calibrate},
    {"report", "report SESSION.npz --discipline ID [--decimals] [--name NAME] -o FILE.pdf", report},
    {"shots-report",
     "shots-report SESSION.npz --discipline ID [--printer-x X --printer-y Y] -o FILE.pdf",
     shots_report},
    {"ammo-report", "ammo-report SESSION.npz --discipline ID [--comment TEXT] -o FILE.pdf",
     ammo_report},
    {"accuracy",
     "accuracy [--fw N] [--shots N] [--precise] [--temp C] [--cal FILE] [--face CLASS] "
     "[--csv FILE] -o FILE.pdf",
     accuracy},
    {"witness", "witness SESSION.npz DISTANCES.csv [--fw N] [--precise] [--paper MM]", witness},
    {"history", "history --csv [--shots] [--shooter NAME] [--discipline ID] [--db FILE] [-o FILE]",
     history},
};

void list_subcommands(std::FILE* to) {
    std::fprintf(to, "usage: halvik-tool SUBCOMMAND ...   (halvik-tool SUBCOMMAND --help)\n");
    for (const Subcommand& s : subcommands) {
        std::fprintf(to, "  halvik-tool %.*s\n", int(s.usage.size()), s.usage.data());
    }
}

int usage() {
    list_subcommands(stderr);
    return 2;
}

// The text of --help, which the manual page is made from as well: one paragraph a subcommand.
int help() {
    std::fputs(
        "Usage: halvik-tool SUBCOMMAND ARGUMENTS...\n"
        "The command-line companion of the Halvik Scoring station for service work: faces,\n"
        "scores and shot positions, calibration from saved sessions, reports, and the\n"
        "shooter's history as CSV.\n"
        "\nSubcommands:\n",
        stdout);
    for (const Subcommand& s : subcommands) {
        std::printf("  halvik-tool %.*s\n\n", int(s.usage.size()), s.usage.data());
    }
    std::fputs(
        "Options:\n"
        "  -h, --help     show this text\n"
        "  --version      show the program's version\n",
        stdout);
    return 0;
}

}  // namespace halvik::tool

int main(int argc, char** argv) {
    using namespace halvik::tool;
    if (argc < 2) return usage();
    const std::string_view name = argv[1];
    if (name == "--version") {
        std::printf("halvik-tool %s\n", HALVIK_VERSION);
        return 0;
    }
    if (name == "--help" || name == "-h") {
        list_subcommands(stdout);
        return 0;
    }
    for (const Subcommand& s : subcommands) {
        if (s.name == name) return s.run(Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "halvik-tool: unknown subcommand \"%s\"\n", argv[1]);
    return usage();
}
