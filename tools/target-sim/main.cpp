// halvik-target-sim: a virtual target on a pseudo-terminal. Prints the device's path, answers
// the station like a target's firmware, and takes control commands on standard input (see
// control_commands.h). Stops on "quit", SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "control_commands.h"
#include "shot_physics.h"
#include "target_sim.h"

namespace {

constexpr const char* kUsage =
    "usage: halvik-target-sim [options]\n"
    "  --link PATH          also reach the device as PATH (kept when it vanishes and returns)\n"
    "  --path-file FILE     write the device's path to FILE\n"
    "  --log FILE           log received commands to FILE (default: standard error)\n"
    "  --auto SECONDS       fire a shot of a group every SECONDS while a window is open\n"
    "  --version N          firmware version (default 20); alone, the program's version\n"
    "  --temp C             temperature in degrees C (default 22)\n"
    "  --delay SECONDS      answer every query this much later\n"
    "  --silent             answer no query\n"
    "  --garbage            answer every query with meaningless bytes\n"
    "  --no-store           do not keep a calibration that is sent\n"
    "  --reset-seconds S    deaf for S seconds after a reset (default 8)\n"
    "  --seed N             seed of the random shots\n"
    "  -h, --help           show this text\n"
    "Control commands on standard input: shot X Y, late, ghost, duplicate, double X1 Y1 X2 Y2,\n"
    "partial N, oversize N, raw HEX, vanish [SECONDS], back, version N, temp C, delay S,\n"
    "silent on|off, garbage on|off, store on|off, probe-reply CHAR, auto SECONDS,\n"
    "mics A B C D, status, quit.\n";

bool number_arg(int& i, int argc, char** argv, double& value) {
    if (i + 1 >= argc) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(argv[++i], &end);
    return end != argv[i] && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    using halvik::sim::FirmwareModel;
    halvik::sim::SimOptions options;
    std::string path_file;
    std::string log_file;
    double version = 20;
    double temp_c = 22;
    double delay = 0;
    double reset_seconds = 8;
    bool silent = false;
    bool garbage = false;
    bool store = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double value = 0;
        bool ok = true;
        if (arg == "--link" && i + 1 < argc) {
            options.link_path = argv[++i];
        } else if (arg == "--path-file" && i + 1 < argc) {
            path_file = argv[++i];
        } else if (arg == "--log" && i + 1 < argc) {
            log_file = argv[++i];
        } else if (arg == "--auto") {
            ok = number_arg(i, argc, argv, options.auto_interval_s) && options.auto_interval_s >= 0;
        } else if (arg == "--version" && i + 1 == argc) {
            // "--version" with nothing after it asks for the program's own version.
            std::printf("halvik-target-sim %s\n", HALVIK_VERSION);
            return 0;
        } else if (arg == "--version") {
            ok = number_arg(i, argc, argv, version) && version >= 0 && version <= 65535;
        } else if (arg == "--temp") {
            ok = number_arg(i, argc, argv, temp_c);
        } else if (arg == "--delay") {
            ok = number_arg(i, argc, argv, delay) && delay >= 0;
        } else if (arg == "--reset-seconds") {
            ok = number_arg(i, argc, argv, reset_seconds) && reset_seconds >= 0;
        } else if (arg == "--seed") {
            ok = number_arg(i, argc, argv, value) && value >= 0;
            options.seed = static_cast<std::uint32_t>(value);
        } else if (arg == "--silent") {
            silent = true;
        } else if (arg == "--garbage") {
            garbage = true;
        } else if (arg == "--no-store") {
            store = false;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "halvik-target-sim: bad option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    std::ofstream log_stream;
    if (!log_file.empty()) {
        log_stream.open(log_file, std::ios::app);
        if (!log_stream) {
            std::fprintf(stderr, "halvik-target-sim: cannot write %s\n", log_file.c_str());
            return 1;
        }
    }
    std::mutex log_mutex;
    options.log = [&](const std::string& line) {
        std::lock_guard lock(log_mutex);
        if (log_stream.is_open()) {
            log_stream << line << '\n' << std::flush;
        } else {
            std::cerr << line << '\n' << std::flush;
        }
    };

    // Signals are taken by sigwait below, never by the serving threads.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    halvik::sim::TargetSim sim(options);
    sim.with([&](FirmwareModel& m) {
        m.firmware_version = static_cast<std::uint16_t>(version);
        m.temp_reading = halvik::sim::temperature_reading(m.true_calibration, temp_c);
        m.failures.answer_delay_s = delay;
        m.failures.silent = silent;
        m.failures.garbage = garbage;
        m.failures.store_calibration = store;
        m.reset_seconds = reset_seconds;
    });
    try {
        sim.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvik-target-sim: %s\n", e.what());
        return 1;
    }
    const std::string path = sim.path();
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    if (!path_file.empty()) {
        const std::string temporary = path_file + ".new";
        std::ofstream(temporary) << path << '\n';
        if (std::rename(temporary.c_str(), path_file.c_str()) != 0) {
            std::fprintf(stderr, "halvik-target-sim: cannot write %s\n", path_file.c_str());
        }
    }

    std::thread([&sim] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const auto result = halvik::sim::apply_control_line(sim, line);
            if (!result.message.empty() && !(result.ok && result.message == "ok")) {
                std::printf("%s\n", result.message.c_str());
                std::fflush(stdout);
            }
            if (result.quit) {
                kill(getpid(), SIGTERM);
                return;
            }
        }
    }).detach();

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    sim.stop();
    return 0;
}
