// halvik-range: the range officer's program: the officer's window, or headless the command
// language on standard input or from a script file, what happens on standard output.

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "core/console.h"
#include "headless_runner.h"
#include "open_store.h"
#include "range_control/message_server.h"
#include "range_control/qt_station_link.h"
#include "range_control/range_engine.h"
#include "range_options.h"
#include "range_web/web_server.h"
#include "window_runner.h"

namespace {

class SteadyClock : public halvik::Clock {
  public:
    SteadyClock() { timer_.start(); }
    double now() override { return static_cast<double>(timer_.nsecsElapsed()) / 1e9 + 1.0; }
    void pause(double) override {}

  private:
    QElapsedTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace halvik::range;
    int exit_code = 0;
    const auto options = parse_range_options(argc, argv, exit_code);
    if (!options) return exit_code;
    // Headless needs no display: a core application; the window a widget one.
    std::unique_ptr<QCoreApplication> app = options->headless
                                                ? std::make_unique<QCoreApplication>(argc, argv)
                                                : std::make_unique<QApplication>(argc, argv);
    // Standard input lives as long as the process; a script file as long as its reader.
    std::shared_ptr<std::istream> input(&std::cin, [](std::istream*) {});
    if (!options->script.empty()) {
        auto script = std::make_shared<std::ifstream>(options->script);
        if (!*script) {
            std::cerr << "halvik-range: cannot read " << options->script << "\n";
            return 2;
        }
        input = script;
    }
    try {
        std::string where;
        const auto opened = open_store(*options, where);
        halvik::console::line("results in " + where);
        // The engine stores through the web side's store, which tells the browsers of each
        // result as it is stored.
        web::LiveFeed feed;
        web::PublishingStore publishing(*opened, feed);
        ResultStore* const store = &publishing;
        web::WebServer web_server(publishing, feed);
        if (!web_server.listen(QHostAddress(QString::fromStdString(options->http_address)),
                               static_cast<quint16>(options->http_port))) {
            std::cerr << "halvik-range: cannot serve the results pages on " << options->http_address
                      << ":" << options->http_port << "\n";
            return 1;
        }
        halvik::console::line("results pages on http://" + options->http_address + ":" +
                              std::to_string(web_server.port()) + "/");
        QtStationLink link(QHostAddress(QString::fromStdString(options->discovery_address)),
                           options->discovery_port);
        SteadyClock clock;
        RangeEngine engine(*store, link, clock, options->station_port);
        MessageServer server([&](const std::string& text, const std::string& peer) {
            engine.on_message(text, peer);
        });
        if (!server.listen(QHostAddress(QString::fromStdString(options->listen_address)),
                           options->master_port)) {
            return 1;
        }
        halvik::console::line("listening on " + options->listen_address + ":" +
                              std::to_string(server.port()));
        if (!options->headless) {
            // A script given with the window is its opening, run before the window opens.
            if (!options->script.empty()) run_commands(engine, input);
            return run_window(engine, *store, clock, options->hall_screen);
        }
        return run_headless(engine, input);
    } catch (const std::exception& e) {
        std::cerr << "halvik-range: " << e.what() << "\n";
        return 1;
    }
}
