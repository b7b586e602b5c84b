#pragma once
// Reports the station sends to the range server unasked: every counted shot and miss, and the
// notes of a standalone match. Each goes over a new connection; failures end at the console.

#include <array>
#include <string>

#include "range_link/background_threads.h"
#include "session/session_services.h"

namespace halvik {

inline constexpr double kConnectionTimeout = 20.0;  // every TCP connection of the station

// Sends one shot message now, on the calling thread. A refusal prints "Connection to %s failed,
// unable to send shot data"; any other failure prints its error. Nothing is thrown or retried.
void send_shot_data_to_server(const std::string& address, int port, int lane,
                              const std::string& value, int index, const std::array<double, 2>& xy,
                              double timeout_s = kConnectionTimeout);
// Sends one note ("sighters started", "match started") now, on the calling thread.
void send_note_to_server(const std::string& address, int port, int lane, const std::string& note,
                         double timeout_s = kConnectionTimeout);

// What the session hands its shots to: each upload runs on a thread of its own holding a copy.
class RangeShotUploader : public ShotUploader {
  public:
    explicit RangeShotUploader(BackgroundThreads& threads, double timeout_s = kConnectionTimeout)
        : threads_(threads), timeout_s_(timeout_s) {}
    void send_shot_data_to_server(ShotUpload shot) override;
    void send_note_to_server(const std::string& address, int port, int lane, std::string note);

  private:
    BackgroundThreads& threads_;
    double timeout_s_;
};

}  // namespace halvik
