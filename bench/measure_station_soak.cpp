// Shoots N shots (default 2000) into a practice on the real shooting window (offscreen Qt
// platform, a port that swallows what it is sent) and prints how the process's resident memory
// grew per shot. bench/measure_memory runs it.

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/clock.h"
#include "core/main_window.h"
#include "core/prompter.h"
#include "session/station_shell.h"
#include "support/scripted_prompter.h"
#include "ui/shooting_window.h"

namespace halvik {
namespace {

// Reports itself open with nothing ever waiting, so no shot comes in through the port; the shots
// come from the direct calls in main.
class SilentPort : public SerialPort {
  public:
    std::string name() const override { return "soak"; }
    bool is_open() const override { return true; }
    std::size_t bytes_waiting() override { return 0; }
    Bytes read(std::size_t) override { return {}; }
    void write(const Bytes&) override {}
    void reset_input_buffer() override {}
    void reset_output_buffer() override {}
    void close() override {}
};

class SteadyClock : public Clock {
  public:
    // Every reading moves time on by half a second, so the first one gives 1'773'489'600.5 and
    // later ones keep rising; pause adds its length instead of sleeping, so nothing waits in real
    // time on this clock.
    double now() override { return now_ += 0.5; }
    void pause(double seconds) override { now_ += seconds; }

  private:
    double now_ = 1'773'489'600;  // a day in March 2026
};

class QuietShell : public StationShell {
  public:
    void show_main_window() override {}
    void reopen_practise() override {}
    std::string connect_new_target() override { return "fail"; }
    void reopen_serial() override {}
    void schedule_tick() override {}
};

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Skips the rest of an unwanted line, so the next word read is the key of the following
        // line. Without a VmRSS line, or when the file cannot be opened, the loop runs out and the
        // result is 0.
        status.ignore(4096, '\n');
    }
    return 0;
}

void settle() {
    // No event loop is started in this program, and processEvents alone leaves objects given to
    // deleteLater alive; delivering their deletion here keeps them from counting as growth.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace halvik

int main(int argc, char** argv) {
    using namespace halvik;
    const int shots = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Qt picks its platform plugin while QApplication is built, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto data_dir = std::filesystem::temp_directory_path() /
                          ("measure_station_soak_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    QApplication app(argc, argv);

    MainWindow main{Settings_data(data_dir)};
    main.settings.backupfile = (data_dir / "backup.txt").string();
    main.discipline = "airrifle";
    main.decimals = true;
    main.target.fw_version = 10;
    main.status = AppStatus::PRACTISE;
    main.target.attach(std::make_shared<SilentPort>());
    main.target.connection_status = true;
    SteadyClock clock;
    testing::ScriptedPrompter prompter;  // cancels every question
    prompter.confirmations.otherwise = false;
    QuietShell shell;
    auto* window = open_shooting_view({main, clock, prompter, shell, {}}, {});
    window->show();
    general_match& logic = window->logic();

    auto shoot = [&](int i) {
        const double angle = i * 0.7;
        // The radius climbs from 0 to 2.99 over 300 shots, then starts again: shot 299 lies 2.99
        // out, shot 300 at the centre.
        const double radius = 0.01 * (i % 300);
        logic.append_target_number(1);
        logic.record_frame({1000, 2000, 3000, 4000}, 175, 0);
        logic.add_shot(radius * std::cos(angle), radius * std::sin(angle));
        logic.on_Shot();
        if (i % 10 == 0) settle();
    };
    // The first shots build caches (fonts, styles) and fill the scoreboard once.
    const int warm_up = 150;
    for (int i = 0; i < warm_up; ++i) shoot(i);
    settle();
    const long before_kb = resident_kb();
    // The index goes on from the warm-up, so with 2000 shots i runs from 150 to 2149 and the
    // spiral continues where it stood.
    for (int i = warm_up; i < warm_up + shots; ++i) shoot(i);
    settle();
    const long after_kb = resident_kb();
    // The warm-up shots are left out of the division: 4000 kB more after 2000 shots prints as 2.00
    // kB per shot.
    std::printf("station soak: %d shots, resident %.1f MB -> %.1f MB, %.2f kB per shot\n", shots,
                static_cast<double>(before_kb) / 1024.0, static_cast<double>(after_kb) / 1024.0,
                static_cast<double>(after_kb - before_kb) / shots);
    window->close();
    settle();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return 0;
}
