// Carries out the effects of a parsed message: commands go into the pending-command slot, every
// change of settings and the light command go to the user-interface thread, replies go out from
// the calling thread.

#include <type_traits>

#include "core/console.h"
#include "range_link/range_link.h"

namespace halvik {
namespace {

void set_decimals_flag(Settings_data& settings, const std::string& discipline, bool on) {
    if (discipline == "airrifle") {
        settings.airrifle_decimals = on;
    } else if (discipline == "airpistol") {
        settings.airpistol_decimals = on;
    } else if (discipline == "50m_rifle") {
        settings.smallbore_rifle_decimals = on;
    } else if (discipline == "50m_3positions") {
        settings.smallbore_rifle_3positions_decimals = on;
    }
}

}  // namespace

void apply_init_message(const InitData& init, MainWindow& mw) {
    Settings_data& settings = mw.settings;
    settings.shooter_name = init.shooter_name;
    settings.club_name = init.club_name;
    settings.series = init.series;
    settings.match_discipline = init.discipline;
    settings.match_shots = init.match_shots;
    mw.discipline = init.discipline;
    if (init.decimals == "ON" || init.decimals == "OFF") {
        set_decimals_flag(settings, init.discipline, init.decimals == "ON");
    }
    mw.listener_command.store(ListenerCommand::START_IP_MATCH);
}

void handle_message(RangeLink& link, const std::string& text) {
    const ParsedMessage parsed = parse_message(text, link.config().lane);
    if (parsed.outcome == ParsedMessage::Outcome::WRONG_LANE) {
        console::line("wrong lane, abandon...");
        return;
    }
    if (parsed.outcome == ParsedMessage::Outcome::DROPPED) {
        console::line("message dropped: " + parsed.reason);
        return;
    }
    MainWindow& mw = link.mainwindow();
    for (const MessageAction& action : parsed.actions) {
        bool go_on = true;
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, ListenerCommand>) {
                    mw.listener_command.store(a);
                } else if constexpr (std::is_same_v<A, InitData>) {
                    link.ui().post([&mw, init = a] { apply_init_message(init, mw); });
                } else if constexpr (std::is_same_v<A, LightRequest>) {
                    // set_light changes `brightness` and writes to the serial port: both
                    // belong to the user-interface thread.
                    link.ui().post([&mw, light = link.light(), percent = a.percent] {
                        mw.settings.set_light(percent, light);
                    });
                } else {
                    // A failed all-shots reply ends the message; other replies only report.
                    const bool sent = send_reply(link, a.kind, a.delay_s);
                    go_on = sent || a.kind != ReplyKind::ALL_SHOTS;
                }
            },
            action);
        if (!go_on) {
            return;
        }
    }
    if (!link.wait(parsed.final_status_wait_s)) {
        return;
    }
    send_reply(link, parsed.final_status.kind, parsed.final_status.delay_s);
}

}  // namespace halvik
