// halvik-target-sim: a virtual target on a pseudo-terminal. Prints the device's path, answers
// the station like a target's firmware, and takes control commands on standard input (see
// control_commands.h). Stops on "quit", SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "control_commands.h"
#include "shot_physics.h"
#include "target_sim.h"

namespace {

// Shown as the footer of the help text. It is plain text that the parser of the commands does not
// consult, so a changed command has to be changed here too.
constexpr const char* kControlCommands =
    "Control commands on standard input: shot X Y, late, ghost, duplicate, double X1 Y1 X2 Y2,\n"
    "partial N, oversize N, raw HEX, vanish [SECONDS], back, restart [SECONDS], lose-acks N,\n"
    "version N, temp C, delay S,\n"
    "silent on|off, garbage on|off, store on|off, probe-reply CHAR, auto SECONDS,\n"
    "mics A B C D, status, quit.\n";

// A finite number within [min, max] ("nan", "inf" and "1x" are not numbers).
CLI::Validator number_within(double min, double max) {
    // CLI11 takes an empty string from the validator as acceptance and anything else as the error
    // message. The limits are captured by copy because the validator is used after this function
    // has returned.
    return CLI::Validator(
        [min, max](std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // Empty text needs its own test: strtod then leaves end on the terminating null, which
            // looks like a fully read number. An overflow such as 1e999 comes back infinite and is
            // refused by isfinite.
            if (text.empty() || *end != '\0' || !std::isfinite(value) || value < min ||
                value > max) {
                return "\"" + text + "\" is not a number " + CLI::detail::to_string(min) + ".." +
                       CLI::detail::to_string(max);
            }
            return std::string();
        },
        "NUMBER");
}

}  // namespace

// Parses the options, blocks the stop signals, sets up and starts the simulator, announces its
// path and then waits for a signal while another thread reads control commands. Exit status is 2
// for bad arguments, 1 when the log file or the simulator cannot be opened or started, and 0
// otherwise.
int main(int argc, char** argv) {
    using halvik::sim::FirmwareModel;
    halvik::sim::SimOptions options;
    std::string path_file;
    std::string log_file;
    // Held as a double so that number_within can check it as typed; the limit of 65535 keeps the
    // later cast to 16 bits defined, and a fraction is cut off, 20.7 becoming 20.
    double version = 20;
    double temp_c = 22;
    double delay = 0;
    double reset_seconds = 8;
    double seed = 0;
    bool silent = false;
    bool garbage = false;
    bool no_store = false;
    constexpr double kLong = 1e9;
    CLI::App app(
        "A virtual target on a pseudo-terminal: prints the device's path and answers "
        "the station like a target's firmware.",
        "halvik-target-sim");
    app.footer(kControlCommands);
    app.add_option("--link", options.link_path,
                   "also reach the device as PATH (kept when it vanishes and returns)");
    app.add_option("--path-file", path_file, "write the device's path to FILE");
    app.add_option("--log", log_file, "log received commands to FILE (default: standard error)");
    app.add_flag("--log-writes", options.log_writes,
                 "also log every write to the station (shot frames, replies) with its time");
    app.add_option("--auto", options.auto_interval_s,
                   "fire a shot of a group every SECONDS while a window is open")
        ->check(number_within(0, kLong));
    app.add_option("--version", version, "firmware version (default 20)")
        ->check(number_within(0, 65535));
    app.add_option("--temp", temp_c, "temperature in degrees C (default 22)")
        ->check(number_within(-kLong, kLong));
    app.add_option("--delay", delay, "answer every query this much later")
        ->check(number_within(0, kLong));
    app.add_flag("--silent", silent, "answer no query");
    app.add_flag("--garbage", garbage, "answer every query with meaningless bytes");
    app.add_flag("--no-store", no_store, "do not keep a calibration that is sent");
    app.add_option("--reset-seconds", reset_seconds, "deaf for S seconds after a reset (default 8)")
        ->check(number_within(0, kLong));
    app.add_option("--seed", seed, "seed of the random shots")
        ->check(number_within(0, 4294967295.0));
    // Has to come before the parser, which would reject an option that lacks its value. "--version
    // 21" does not end in the option name and goes on to the parser.
    if (argc >= 2 && std::string_view(argv[argc - 1]) == "--version") {
        // "--version" with nothing after it asks for the program's own version.
        std::printf("halvik-target-sim %s\n", HALVIK_VERSION);
        return 0;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        // Names the option: "--delay: ...", "The following argument was not expected: --x".
        std::fprintf(stderr,
                     "halvik-target-sim: %s\n(halvik-target-sim --help lists the options)\n",
                     e.what());
        return 2;
    }
    // Counting the option, rather than testing the value, lets "--seed 0" count as a seed that was
    // given.
    if (app.count("--seed") > 0) options.seed = static_cast<std::uint32_t>(seed);
    const bool store = !no_store;

    std::ofstream log_stream;
    if (!log_file.empty()) {
        // Append mode keeps the lines of earlier runs.
        log_stream.open(log_file, std::ios::app);
        if (!log_stream) {
            std::fprintf(stderr, "halvik-target-sim: cannot write %s\n", log_file.c_str());
            return 1;
        }
    }
    std::mutex log_mutex;
    // The lambda holds references to log_stream and log_mutex, so both are declared before sim and
    // are destroyed after it. The mutex keeps lines from different threads whole, and the flush
    // makes each line readable at once.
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
    // Threads inherit the mask of the thread that creates them, so this must precede the start of
    // the simulator and of the command thread. SIGHUP is included, so a closed terminal also leads
    // to an orderly stop.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    halvik::sim::TargetSim sim(options);
    // Done before start, so that the first query already meets the chosen behaviour. The
    // temperature reading is derived from true_calibration as it stands now and does not follow a
    // later change of it.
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
    // Standard output is fully buffered when it is a pipe; without the flush a script waiting for
    // the path would not see it.
    std::fflush(stdout);
    if (!path_file.empty()) {
        // Written under another name and then renamed, so a script that polls for the file does
        // not read a half-written path. The unnamed stream is closed at the end of its statement,
        // before the rename. A failure is only reported, and the simulator runs on.
        const std::string temporary = path_file + ".new";
        std::ofstream(temporary) << path << '\n';
        if (std::rename(temporary.c_str(), path_file.c_str()) != 0) {
            std::fprintf(stderr, "halvik-target-sim: cannot write %s\n", path_file.c_str());
        }
    }

    // Detached because getline can block for as long as standard input stays open, and joining
    // would hold up the exit. When the input ends, the loop ends too, but the simulator keeps
    // running until a signal arrives.
    std::thread([&sim] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const auto result = halvik::sim::apply_control_line(sim, line);
            // A plain "ok" is not echoed; failures and answers with other text are printed.
            if (!result.message.empty() && !(result.ok && result.message == "ok")) {
                std::printf("%s\n", result.message.c_str());
                std::fflush(stdout);
            }
            if (result.quit) {
                // Sent to the whole process, where it stays pending until sigwait in main takes
                // it, so "quit" leaves by the same path as a signal from outside.
                kill(getpid(), SIGTERM);
                return;
            }
        }
    }).detach();

    int signal_number = 0;
    // A stop signal that came at any time since the mask was set is still pending and is taken
    // here at once.
    sigwait(&stop_signals, &signal_number);
    sim.stop();
    return 0;
}
