#include "engine/core/netLaunch.h"

#include "engine/core/netMsg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

bool parseNumber(const std::string& text, long low, long high, long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::strtol(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool parseNetLaunch(const std::string& text, NetLaunch& out, std::string* error) {
    NetLaunch result;
    bool haveRole = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = trim(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty() || entry[0] == '#') continue;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) return fail(error, "launch entry without '=': \"" + entry + "\"");
        const std::string key = trim(entry.substr(0, eq));
        const std::string value = trim(entry.substr(eq + 1));
        long number = 0;
        if (key == "role") {
            if (value == "host") {
                result.host = true;
            } else if (value == "join" || value == "guest") {
                result.host = false;
            } else {
                return fail(error, "launch role must be host or join, not \"" + value + "\"");
            }
            haveRole = true;
        } else if (key == "address") {
            result.address = value;
        } else if (key == "port") {
            if (!parseNumber(value, 0, 65535, number)) return fail(error, "launch port out of range: \"" + value + "\"");
            result.port = static_cast<uint16_t>(number);
        } else if (key == "name") {
            // The player name travels in a 32-character field with its terminator.
            result.name = value.substr(0, xk_NET_NAME - 1);
        } else if (key == "wait") {
            if (!parseNumber(value, 0, 3600000, number)) return fail(error, "launch wait out of range: \"" + value + "\"");
            result.waitMs = static_cast<int>(number);
        } else if (key == "portfile") {
            result.portFile = value;
        } else {
            return fail(error, "unknown launch key \"" + key + "\"");
        }
    }
    if (!haveRole) return fail(error, "launch settings name no role");
    if (!result.host && result.address.empty()) return fail(error, "a joining launch needs the host's address");
    if (!result.host && result.port == 0) return fail(error, "a joining launch needs the host's port");
    out = result;
    return true;
}

int readNetLaunch(NetLaunch& out, std::string* error) {
    if (const char* path = std::getenv("VORN_NET_LAUNCH"); path && *path) {
        FILE* file = std::fopen(path, "rb");
        if (!file) {
            if (error) *error = std::string("cannot read launch file ") + path;
            return -1;
        }
        // Settings are a few short lines; a huge file is not a launch file.
        char buffer[4096];
        const size_t size = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        return parseNetLaunch(std::string(buffer, size), out, error) ? 1 : -1;
    }
    if (const char* inline_ = std::getenv("VORN_NET"); inline_ && *inline_) {
        return parseNetLaunch(inline_, out, error) ? 1 : -1;
    }
    return 0;
}

} // namespace vorn
