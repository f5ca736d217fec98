// Feeds arbitrary bytes to the text table as VORNTEXT.TEX and fetches texts and variants in
// and around the table's range.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/xcTextTable.h"
#include "fuzz/vorn_core/fuzzFileSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn::fuzz::writeInput("VORNTEXT.TEX", data, size);
    xcTextTable table;
    if (!table.xLoad()) return 0;
    const int32_t count = table.xTextCount();
    for (int32_t n = -1; n <= count && n < 300; ++n) {
        for (int32_t v = -2; v < 10; ++v) {
            const char* text = table.xGetText(n, v);
            if (std::strlen(text) > 79) __builtin_trap();
        }
    }
    table.xLoad();
    table.xUnload();
    table.xUnload();
    return 0;
}
