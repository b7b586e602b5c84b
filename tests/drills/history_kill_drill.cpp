// Writes sessions into a history file without end, for the history's kill test: each of 60
// shots, new ones and a rewrite of one shared session of changing length in turn. Prints
// "ready" once the first session is committed; the test kills it at a random moment.
//
// usage: history-kill-drill FILE SEED

#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/history_database.h"
#include "history/history_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: history-kill-drill FILE SEED\n");
        return 2;
    }
    const std::string seed = argv[2];
    try {
        halvik::HistoryDatabase db(argv[1]);
        for (int n = 0;; ++n) {
            halvik::HistorySession s = halvik::testing::made_up_session(n, 60);
            if (n % 2 == 1) {
                s = halvik::testing::made_up_session(n, 1 + n % 60);
                s.key = "shared";  // the same session written again, its shots replaced
            } else {
                s.key = "round-" + seed + "-" + std::to_string(n);
            }
            db.write(s);
            if (n == 0) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "history-kill-drill: %s\n", e.what());
        return 1;
    }
}
