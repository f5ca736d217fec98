// Feeds arbitrary bytes to the resource file reader as DATA\TAVIK.RES and reads everything a
// screen start-up would: every entry section, some entries of each, and the element streams.
#include <cstddef>
#include <cstdint>

#include "engine/core/xcResFile.h"
#include "fuzz/vorn_core/fuzzFileSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn::fuzz::writeInput("DATA/TAVIK.RES", data, size);
    xcResFile res;
    res.xSetName("DATA\\TAVIK.RES");
    if (res.xOpen() != 0) return 0;
    for (int32_t type = xk_RES_FONTS; type <= xk_RES_POPUPS; ++type) {
        xcResSectionHeader header;
        if (!res.xFindSection(type, 0, &header)) continue;
        uint8_t entry[64];
        const int32_t size32 = xResEntrySize(type);
        for (int32_t i = -1; i < 40 && i <= header.count; ++i) res.xReadEntry(type, 0, i, entry, size32);
        // The count is the file's own word: any value, the most negative included.
        const int32_t last = header.count > 0 ? header.count - 1 : -1;
        res.xReadEntry(type, 0, last, entry, header.entrySize > 0 && header.entrySize <= 64 ? header.entrySize : 1);
    }
    for (int32_t id = -1; id <= 8; ++id) {
        xcResStream stream;
        if (!res.xOpenStream(id, &stream)) continue;
        // Reads as the loader would, with records of assorted sizes, until the stream refuses.
        for (int32_t record = 0; record < stream.xRecordCount() && record < 1000; ++record) {
            int32_t type = 0;
            if (!stream.xReadInt32(&type)) break;
            char text[64];
            int16_t half = 0;
            if ((type & 3) == 0 && !stream.xReadText(text, sizeof text)) break;
            if ((type & 3) == 1 && !stream.xReadInt16(&half)) break;
            int32_t word = 0;
            if ((type & 3) == 2 && !stream.xReadInt32(&word)) break;
        }
    }
    return 0;
}
