#include "engine/core/xPathPrefix.h"

#include <atomic>

namespace {
std::atomic<xPathPrefixFn> pathPrefixCallback{nullptr};
}

void xSetPathPrefixCallback(xPathPrefixFn callback) {
    pathPrefixCallback.store(callback, std::memory_order_release);
}

xPathPrefixFn xGetPathPrefixCallback() {
    return pathPrefixCallback.load(std::memory_order_acquire);
}

std::string xPathPrefixFor(int32_t prefixId, const char* name) {
    const xPathPrefixFn callback = xGetPathPrefixCallback();
    return callback ? callback(prefixId, name ? name : "") : std::string();
}
