/*
 * Builds a small bridged network out of namespaces by running ip commands through the shell, and
 * takes it down again. The constructor issues the steps in dependency order; the first one that
 * fails is kept in failure_, after which run() refuses further work. A namespace enters made_ only
 * once it exists, so the destructor removes just what was really created.
 */
#include "range_network.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace halvik::testing {

std::string RangeNetwork::ip_program() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (std::filesystem::exists(path)) return path;
    }
    return {};
}

std::vector<std::string> RangeNetwork::inside(const std::string& ns) {
    return {"netns", "exec", ns};
}

bool RangeNetwork::run(const std::string& command) {
    // The first failure sticks, so a caller may ignore the result of a step: later ones become
    // no-ops and the original reason survives.
    if (!failure_.empty()) return false;
    const std::string line = ip_program() + " " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) {
        failure_ = "could not run: ip " + command;
        return false;
    }
    return true;
}

std::string RangeNetwork::station_namespace(int n) const {
    return tag_ + "s" + std::to_string(n);
}

// The process id keeps parallel test processes apart: pid 4321 gives hv4321r and hv4321s1. Two
// live objects in one process would share these names.
RangeNetwork::RangeNetwork(int stations) : tag_("hv" + std::to_string(getpid())) {
    if (geteuid() != 0) {
        failure_ = "namespaces need root";
        return;
    }
    if (ip_program().empty()) {
        failure_ = "no ip(8) program";
        return;
    }
    range_ns_ = tag_ + "r";
    if (!run("netns add " + range_ns_)) return;
    made_.push_back(range_ns_);
    run("-n " + range_ns_ + " link set lo up");
    run("-n " + range_ns_ + " link add br0 type bridge");
    run("-n " + range_ns_ + " addr add " + range_address() + "/24 dev br0");
    run("-n " + range_ns_ + " link set br0 up");
    for (int n = 1; n <= stations && failure_.empty(); ++n) {
        const std::string ns = station_namespace(n);
        if (!run("netns add " + ns)) return;
        made_.push_back(ns);
        const std::string port = "p" + std::to_string(n);
        run("-n " + ns + " link set lo up");
        // The peer is created straight inside the station's namespace, so eth0 never appears on
        // the host or clashes between stations.
        run("-n " + range_ns_ + " link add " + port + " type veth peer name eth0 netns " + ns);
        run("-n " + range_ns_ + " link set " + port + " master br0");
        run("-n " + range_ns_ + " link set " + port + " up");
        run("-n " + ns + " addr add " + station_address(n) + "/24 dev eth0");
        run("-n " + ns + " link set eth0 up");
    }
}

RangeNetwork::~RangeNetwork() {
    // Removing a namespace removes its links; the bridge goes with the range's.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        // Not through run(), which would refuse after a failed set-up and leave the namespaces
        // behind.
        const std::string line = ip_program() + " netns del " + *it + " >/dev/null 2>&1";
        [[maybe_unused]] const int rc = std::system(line.c_str());
    }
}

}  // namespace halvik::testing
