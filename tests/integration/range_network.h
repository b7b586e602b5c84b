#pragma once
// A private range network for a test, made and removed by it (as root): one network namespace
// for the range program with a bridge at 10.99.0.1/24, and one namespace per station whose
// eth0 (10.99.0.10 + n) hangs on that bridge. Nothing is added to the host's own network, so
// the programs use their standard ports and the broadcast stays inside.

#include <string>
#include <vector>

namespace halvik::testing {

class RangeNetwork {
  public:
    explicit RangeNetwork(int stations);
    ~RangeNetwork();
    RangeNetwork(const RangeNetwork&) = delete;
    RangeNetwork& operator=(const RangeNetwork&) = delete;

    // Empty when the network is up; else why it could not be made (not root, no ip(8), ...).
    const std::string& failure() const { return failure_; }

    const std::string& range_namespace() const { return range_ns_; }
    std::string station_namespace(int n) const;  // n from 1
    static std::string range_address() { return "10.99.0.1"; }
    static std::string broadcast_address() { return "10.99.0.255"; }
    static std::string station_address(int n) { return "10.99.0." + std::to_string(10 + n); }

    // The command line that runs a program inside a namespace.
    static std::vector<std::string> inside(const std::string& ns);
    static std::string ip_program();

  private:
    bool run(const std::string& command);
    std::string tag_;
    std::string range_ns_;
    std::vector<std::string> made_;
    std::string failure_;
};

}  // namespace halvik::testing
