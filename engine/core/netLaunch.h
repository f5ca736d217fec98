#pragma once
// Launch settings: how a script starts two instances straight into one session, without the
// network start dialog. Entries are "key=value", separated by new lines or ';':
//   role=host|join   address=127.0.0.1   port=29440   name=Anna   wait=60000   portfile=/tmp/p
// The host listens on address:port (port 0: any free port, written to portfile when given)
// and waits `wait` ms for a guest; the guest keeps trying to reach address:port as long.
#include <cstdint>
#include <string>

namespace vorn {

constexpr uint16_t kNetDefaultPort = 29440;
constexpr int kNetDefaultWaitMs = 60000;

struct NetLaunch {
    bool host = false;
    std::string address;
    uint16_t port = kNetDefaultPort;
    std::string name;
    int waitMs = kNetDefaultWaitMs;
    std::string portFile;
};

// False (and the reason) on an unknown key, a bad number or a missing role or address.
bool parseNetLaunch(const std::string& text, NetLaunch& out, std::string* error);

// The environment: VORN_NET_LAUNCH names a launch file; otherwise VORN_NET holds the entries.
// Answers 1 when settings were found and valid, 0 when neither variable is set, -1 when
// they are invalid or the file cannot be read.
int readNetLaunch(NetLaunch& out, std::string* error);

} // namespace vorn
