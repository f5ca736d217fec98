// pelreg-host: loads the registration wizard library by path, calls Register, prints every host
// notification as one line and exits with Register's result.
#include "regwizard/PelregApi.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

void PrintNotification(int32_t code, void* window, uint32_t id, uint32_t data) {
    std::printf("notify code=%" PRId32 " window=%p id=%" PRIu32 " data=%" PRIu32 "\n", code, window, id, data);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s LIBRARY [CONFIGURATION-INI]\n", argv[0]);
        return 2;
    }
    // An absolute path, so the loader's search path cannot substitute another library.
    char library[PATH_MAX];
    if (!::realpath(argv[1], library)) {
        std::fprintf(stderr, "pelreg-host: cannot find %s\n", argv[1]);
        return 2;
    }
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "pelreg-host: %s\n", ::dlerror());
        return 2;
    }
    const auto registerFn = reinterpret_cast<RegisterFn>(::dlsym(handle, "Register"));
    if (!registerFn) {
        std::fprintf(stderr, "pelreg-host: %s exports no Register\n", library);
        ::dlclose(handle);
        return 2;
    }
    const int32_t result = registerFn(nullptr, 0, argc == 3 ? argv[2] : nullptr, PrintNotification);
    std::printf("result %" PRId32 "\n", result);
    ::dlclose(handle);
    return static_cast<int>(result);
}
