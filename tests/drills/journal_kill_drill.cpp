// The station's shooting path without its windows, for the kill test: the virtual target's
// firmware fires shots, their frames go through the acceptance pipeline into a shooting window
// whose session is journalled in the data directory. The test kills this process with SIGKILL
// at random moments and starts it again.
//
//   journal-kill-drill <data dir> <seed>
//
// On start an unfinished session in the journal is resumed; its counted scores are printed as
// "restored <score> <decimal score>". Then shots are fired until the process is killed; after
// a shot has been shown, "shot <score> <decimal score>" is printed (unbuffered).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "core/console.h"
#include "core/main_window.h"
#include "firmware_model.h"
#include "protocol/shot_frame.h"
#include "session/general_match.h"
#include "session/general_match_fakes.h"
#include "session/session_journal.h"
#include "station/when_shot.h"
#include "support/fake_serial_port.h"
#include "support/virtual_clock.h"

namespace halvik::testing {
namespace {

void say(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: what the test reads is never half a line of a killed process.
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) std::_Exit(3);
}

std::string scores(const char* what, double score, double decimal) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s %.17g %.17g", what, score, decimal);
    return buffer;
}

class DrillShell : public StationShell {
  public:
    void show_main_window() override {}
    void reopen_practise() override {}
    std::string connect_new_target() override { return "fail"; }
    void reopen_serial() override {}
    void schedule_tick() override {}
};

int drill(const std::filesystem::path& data_dir, unsigned seed) {
    console::set_sink([](const std::string&) {});  // stdout carries the drill's own lines
    sim::FirmwareModel target;
    target.seed(seed);

    MainWindow mw{Settings_data(data_dir)};
    mw.discipline = "airrifle";
    mw.decimals = false;
    mw.status = AppStatus::PRACTISE;
    mw.settings.voice = false;
    mw.settings.allow_ip = false;
    mw.target.fw_version = target.firmware_version;
    mw.target.f = target.timer_rate();
    mw.target.set_calibration(target.true_calibration);
    mw.target.use_calibration(target.true_calibration);
    auto port = std::make_shared<FakeSerialPort>();
    mw.target.attach(port);
    mw.target.connection_status = true;

    VirtualClock clock(1773489600.0);
    ScriptedPrompter prompter;
    prompter.choices.otherwise = 0;  // a choice unscripted: the first answer
    DrillShell shell;
    RecordingView view;
    SessionJournal journal(journal_file_sink(data_dir / kJournalFileName), &mw.write_failures);
    SessionServices services;
    services.prompter = &prompter;
    services.journal = &journal;
    std::shared_ptr<const RecordedSession> resume;
    if (auto recorded = read_journal(data_dir / kJournalFileName);
        recorded && recorded->resumable()) {
        resume = std::make_shared<const RecordedSession>(*recorded);
    }
    general_match window(ShootingContext{mw, clock, prompter, shell, services, resume}, view);
    const Session& session = window.session();
    for (std::size_t i = 0; i < session.all_shots.size(); ++i) {
        say(scores("restored", session.all_shots[i], session.all_shots_decimals[i]));
    }
    say("ready");

    std::size_t shown = session.all_shots.size();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(-12.0, 12.0);
    for (;;) {
        clock.advance(0.4);
        target.fire_shot(spread(random), spread(random), clock.now());
        while (!target.outgoing.empty()) {
            const Bytes frame = target.outgoing.front().bytes;
            target.outgoing.pop_front();
            if (frame.size() != kShotFrameSize) continue;
            const ShotFrame shot = decode_shot_frame(frame);
            try {
                when_shot(mw, clock, shot.ICR1, shot.ICR3, shot.ICR4, shot.ICR5, shot.temp, 0);
            } catch (const std::exception&) {
                continue;  // a refused frame is no shot
            }
            if (session.all_shots.size() == shown) continue;  // refused: no shot
            shown = session.all_shots.size();
            say(scores("shot", session.all_shots.back(), session.all_shots_decimals.back()));
        }
        port->clear_writes();
    }
}

}  // namespace
}  // namespace halvik::testing

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal-kill-drill <data dir> <seed>\n");
        return 2;
    }
    return halvik::testing::drill(argv[1],
                                  static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
}
