/*
 * Formats shots and notes as messages and sends each over TCP, turning network errors into console
 * lines. The free functions do the sending on the calling thread. The uploader's methods only pack
 * their arguments into a task for threads_, and that task calls the free function.
 */
#include "range_link/uploads.h"

#include "core/console.h"
#include "range_link/message_format.h"
#include "range_link/tcp_transport.h"

namespace halvik {

void send_shot_data_to_server(const std::string& address, int port, int lane,
                              const std::string& value, int index, const std::array<double, 2>& xy,
                              double timeout_s) {
    try {
        net::send_text(address, port, shot_message(lane, value, index, xy), timeout_s);
    } catch (const net::ConnectionRefused&) {
        console::printf("Connection to %s failed, unable to send shot data", address.c_str());
    } catch (const net::NetworkError& e) {
        console::line(e.what());
    }
}

void send_note_to_server(const std::string& address, int port, int lane, const std::string& note,
                         double timeout_s) {
    try {
        net::send_text(address, port, note_message(lane, note), timeout_s);
    } catch (const net::NetworkError& e) {
        console::line(e.what());
    }
}

void RangeShotUploader::send_shot_data_to_server(ShotUpload shot) {
    // The task owns the shot and a copy of the timeout and does not capture this, so it reads
    // nothing from the uploader while it runs.
    threads_.run([shot = std::move(shot), timeout = timeout_s_] {
        halvik::send_shot_data_to_server(shot.address, shot.port, shot.lane, shot.value, shot.index,
                                         shot.xy, timeout);
    });
}

void RangeShotUploader::send_note_to_server(const std::string& address, int port, int lane,
                                            std::string note) {
    threads_.run([address, port, lane, note = std::move(note), timeout = timeout_s_] {
        // The halvik:: prefix is needed: unqualified, the name would find the member function.
        halvik::send_note_to_server(address, port, lane, note, timeout);
    });
}

}  // namespace halvik
