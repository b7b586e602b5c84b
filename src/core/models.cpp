/*
 * Turns states and commands into fixed texts, and calibration records into arrays and back. The
 * state texts also carry logic: the remote-match test looks at their prefix, so changing a text
 * can change how a state is classed. The two record conversions mirror each other by position and
 * must be changed together. The texts are views of string literals, so they stay valid for the
 * whole run and callers need not copy them.
 */
#include "core/models.h"

namespace halvik {

std::string_view to_string(AppStatus status) {
    // There is no default case, so a compiler can warn when a new state has no text here.
    switch (status) {
        case AppStatus::RECONNECTING:
            return "reconnecting";
        case AppStatus::DIAGNOSE:
            return "diagnose";
        case AppStatus::LOAD_TIMER:
            return "load_timer";
        case AppStatus::MAIN:
            return "main";
        case AppStatus::PRACTISE:
            return "practise";
        case AppStatus::MATCH_WAIT_SIGHTERS:
            return "match_wait_sighters";
        case AppStatus::MATCH_SIGHTERS:
            return "match_sighters";
        case AppStatus::MATCH_WAIT_START:
            return "match_wait_start";
        case AppStatus::MATCH:
            return "match";
        case AppStatus::MATCH_CHANGEOVER_SIGHTERS:
            return "match_changeover_sighters";
        case AppStatus::MATCH_ENDED:
            return "match_ended";
        case AppStatus::MATCH_ENDED_STANDALONE:
            return "match_ended_standalone";
        case AppStatus::IP_MATCH_WAIT_SIGHTERS:
            return "ip_match_wait_sighters";
        case AppStatus::IP_MATCH_SIGHTERS:
            return "ip_match_sighters";
        case AppStatus::IP_MATCH_WAIT_START:
            return "ip_match_wait_start";
        case AppStatus::IP_MATCH:
            return "ip_match";
        case AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS:
            return "ip_match_changeover_sighters";
        case AppStatus::IP_MATCH_PAUSE:
            return "ip_match_pause";
        case AppStatus::IP_MATCH_ENDED:
            return "ip_match_ended";
        case AppStatus::HALT:
            return "halt";
    }
    // Every enumerator returns above, so only a value cast from outside the enumeration gets here.
    return "";
}

bool is_remote_match(AppStatus status) {
    // IP_MATCH_PAUSE gives "ip_match_pause" and is remote, while MATCH gives "match" and is not.
    return to_string(status).starts_with("ip");
}

// The spelling is not uniform: "Nothing" has a capital, "ping request" a space and
// "continue_clock_reset" underscores, so a text cannot be worked out from its enumerator.
std::string_view to_string(ListenerCommand command) {
    switch (command) {
        case ListenerCommand::NOTHING:
            return "Nothing";
        case ListenerCommand::ACK:
            return "ack";
        case ListenerCommand::RESET:
            return "reset";
        case ListenerCommand::DEFAULT:
            return "default";
        case ListenerCommand::DEBUG:
            return "debug";
        case ListenerCommand::BLINK:
            return "blink";
        case ListenerCommand::HALT:
            return "halt";
        case ListenerCommand::CONTINUE:
            return "continue";
        case ListenerCommand::CONTINUE_CLOCK_RESET:
            return "continue_clock_reset";
        case ListenerCommand::PING_REQUEST:
            return "ping request";
        case ListenerCommand::START_SIGHTERS:
            return "start sighters";
        case ListenerCommand::STOP_SIGHTERS:
            return "stop sighters";
        case ListenerCommand::START_MATCH:
            return "start match";
        case ListenerCommand::CONTINUE_MATCH:
            return "continue match";
        case ListenerCommand::STOP_MATCH:
            return "stop match";
        case ListenerCommand::START_IP_MATCH:
            return "start ip match";
        case ListenerCommand::INIT:
            return "init";
    }
    return "";
}

std::array<double, CalibrationRecord::kCount> CalibrationRecord::values() const {
    // The position is the only link between a number and its meaning: v is at index 8 and cal_temp
    // at 13. A value left out of this list would become a silent 0 at the end of the array.
    return {M1x, M1y, M2x,   M2y,   M3x,       M3y,       M4x,
            M4y, v,   vx_13, vx_24, offset_13, offset_24, cal_temp};
}

CalibrationRecord CalibrationRecord::from_values(const std::array<double, kCount>& x) {
    // The braces fill the fields in the order the struct declares them, so x[8] becomes v and x[9]
    // vx_13. As all are doubles, reordering the fields would still compile but mix up the values.
    return {x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12], x[13]};
}

}  // namespace halvik
