/*
 * Builds the text of a reply, sends it to the master and turns network errors into a ReplyResult.
 * The send functions and respond_to_ping look up the delay for their kind and lane, then go
 * through send_reply to deliver_reply, which blocks the calling thread for the delay and the send.
 */
#include <exception>

#include "core/console.h"
#include "range_link/message_format.h"
#include "range_link/range_link.h"

namespace halvik {

ReplyResult deliver_reply(RangeLink& link, ReplyKind kind, double delay_s) {
    if (!link.wait(delay_s)) {
        return ReplyResult::STOPPED;
    }
    // Read after the wait, so a master address or port that changed during the delay is the one
    // used.
    const LinkConfig config = link.config();
    std::string text;
    switch (kind) {
        case ReplyKind::STATUS:
            // The state at the moment of sending, after the delay.
            text = status_message(config.lane, link.mainwindow().status.load());
            break;
        case ReplyKind::CALL_IN:
            text = call_in_message(config.lane);
            break;
        case ReplyKind::ALL_SHOTS:
            text = all_shots_message(config.lane, link.shots().snapshot());
            break;
    }
    // ConnectionRefused and ConnectionTimedOut derive from NetworkError, so their handlers must
    // come before its handler.
    try {
        net::send_text(config.master_ip_address, config.port_out, text,
                       link.timing().connect_timeout_s, &link.stop_signal());
        return ReplyResult::SENT;
    } catch (const net::ConnectionRefused& e) {
        console::line(e.what());
        return ReplyResult::NO_ANSWER;
    } catch (const net::ConnectionTimedOut& e) {
        console::line(e.what());
        return ReplyResult::NO_ANSWER;
    } catch (const net::NetworkError& e) {
        console::line(e.what());
        // A stop during the send arrives as a plain NetworkError, so the link's flag has to tell
        // it from a missing route or a bad address.
        return link.stop_requested() ? ReplyResult::STOPPED : ReplyResult::UNREACHABLE;
    }
}

bool send_reply(RangeLink& link, ReplyKind kind, double delay_s) {
    return deliver_reply(link, kind, delay_s) == ReplyResult::SENT;
}

bool send_status(RangeLink& link) {
    return send_reply(link, ReplyKind::STATUS, reply_delay(ReplyKind::STATUS, link.config().lane));
}

bool respond_to_ping(RangeLink& link) {
    return send_reply(link, ReplyKind::CALL_IN,
                      reply_delay(ReplyKind::CALL_IN, link.config().lane));
}

const char* ping_result_text(ReplyResult result) {
    switch (result) {
        case ReplyResult::SENT:
            return "OK";
        case ReplyResult::NO_ANSWER:
            return "no answer";
        case ReplyResult::UNREACHABLE:
            return "unreachable";
        case ReplyResult::STOPPED:
            // The caller gets an empty text, not null.
            break;
    }
    return "";
}

bool send_all_shots(RangeLink& link) {
    return send_reply(link, ReplyKind::ALL_SHOTS,
                      reply_delay(ReplyKind::ALL_SHOTS, link.config().lane));
}

}  // namespace halvik
