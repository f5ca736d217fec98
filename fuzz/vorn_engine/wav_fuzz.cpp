// Sound files are outside input: the WAV reader must accept or refuse any bytes, and what it
// accepts must lie inside the file.
#include "engine/media/xcWavFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn::media::WavInfo info;
    std::string error;
    if (vorn::media::parseWavMemory(data, size, info, error)) {
        if (static_cast<uint64_t>(info.dataOffset) + info.dataLength > size) std::abort();
        if (info.dataLength % info.format.blockAlign() != 0) std::abort();
    }
    return 0;
}
