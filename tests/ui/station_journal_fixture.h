#pragma once
// A station on fakes whose data directory holds a session journal, as a crash or an earlier
// run left it.

#include <filesystem>

#include "session/session_journal.h"
#include "ui/station_fixture.h"

namespace halvik::testing {

class StationWithJournal : public StationOn<RecordingStationWindows> {
  protected:
    StationWithJournal() : StationOn(windows) {}

    // A journal written where the station looks for one on start.
    SessionJournal journal_in_data_dir() {
        std::filesystem::create_directories(dir.data_dir());
        return SessionJournal(journal_file_sink(dir.data_dir() / kJournalFileName), nullptr);
    }

    // Counted shots 1 to 3: shot n at (n, -n), worth 11 - n, n * 30 s into the session.
    static void record_three_shots(SessionJournal& journal) {
        for (int n = 1; n <= 3; ++n) {
            JournalShot shot;
            shot.number = n;
            shot.x = n;
            shot.y = -n;
            shot.score = 11 - n;
            shot.time = 30.0 * n;
            journal.record(shot);
        }
    }

    RecordingStationWindows windows;
};

}  // namespace halvik::testing
