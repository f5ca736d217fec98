#include "engine/core/xcTextTable.h"

#include <cstring>

#include "engine/core/xDice.h"
#include "engine/core/xMemory.h"
#include "engine/core/xcFile.h"

namespace {
// No text table of this game comes near this; a larger size word is damage, not data.
constexpr uint32_t kMaxBlobSize = 16u * 1024u * 1024u;
const char kEmpty[] = "";
} // namespace

xcTextTable::xcTextTable() {
    std::memset(buffers_, 0, sizeof buffers_);
    std::memset(fileName_, 0, sizeof fileName_);
    std::strcpy(fileName_, "VORNTEXT.TEX");
}

xcTextTable::~xcTextTable() { release(); }

void xcTextTable::release() {
    xFree(blob_);
    blob_ = nullptr;
    blobSize_ = 0;
    loaded_ = 0;
    loadCount_ = 0;
    textCount_ = 0;
}

uint32_t xcTextTable::word32(uint32_t offset) const {
    const uint8_t* p = blob_ + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t xcTextTable::xLoad(const char* name) {
    if (loaded_) {
        ++loadCount_;
        return 1;
    }
    if (name != nullptr) {
        if (std::strlen(name) >= kNameSize) return 0;
        std::memset(fileName_, 0, sizeof fileName_);
        std::strcpy(fileName_, name);
    }
    xcFile file;
    if (!file.xOpen(fileName_, xk_FILE_READ, 0)) return 0;
    const uint32_t fileSize = file.xSize();
    uint8_t sizeBytes[4];
    if (file.xRead(sizeBytes, 4) != 4) return 0;
    const uint32_t size = static_cast<uint32_t>(sizeBytes[0]) | static_cast<uint32_t>(sizeBytes[1]) << 8 |
                          static_cast<uint32_t>(sizeBytes[2]) << 16 | static_cast<uint32_t>(sizeBytes[3]) << 24;
    if (size > fileSize - 4 || size > kMaxBlobSize) return 0;
    auto* blob = static_cast<uint8_t*>(xAlloc(size));
    if (blob == nullptr) return 0;
    uint32_t got = 0;
    while (got < size) {
        const int32_t n = file.xRead(blob + got, static_cast<int32_t>(size - got));
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    if (got != size) {
        xFree(blob);
        return 0;
    }
    blob_ = blob;
    blobSize_ = size;
    // The file does not store how many texts it holds. The offset table runs from the start of
    // the blob up to the first text entry, so it ends at the smallest offset seen so far; an
    // offset that points back into the table ends it too.
    uint32_t count = 0;
    uint32_t tableEnd = size;
    while (4 * (static_cast<uint64_t>(count) + 1) <= tableEnd) {
        const uint32_t entry = word32(4 * count);
        if (entry < 4 * (count + 1)) break;
        if (entry < tableEnd) tableEnd = entry;
        ++count;
    }
    textCount_ = static_cast<int32_t>(count);
    loaded_ = 1;
    loadCount_ = 1;
    return 1;
}

const char* xcTextTable::xGetText(int32_t number, int32_t variant) {
    if (!loaded_ || number < 0 || number >= textCount_) return kEmpty;
    const uint32_t entry = word32(4 * static_cast<uint32_t>(number));
    if (static_cast<uint64_t>(entry) + 4 > blobSize_) return kEmpty;
    const auto variants = static_cast<int16_t>(blob_[entry] | blob_[entry + 1] << 8);
    if (variants < 1) return kEmpty;
    if (static_cast<uint64_t>(entry) + 4 + 4 * static_cast<uint64_t>(variants) > blobSize_) return kEmpty;
    if (variant == -1) variant = xRollDice(1, variants, -1);
    if (variant < 0 || variant >= variants) return kEmpty;
    const uint32_t text = word32(entry + 4 + 4 * static_cast<uint32_t>(variant));
    if (text >= blobSize_) return kEmpty;

    char* out = buffers_[next_];
    const uint32_t available = blobSize_ - text;
    uint32_t length = 0;
    while (length < kBufferSize - 1 && length < available && blob_[text + length] != 0) ++length;
    std::memcpy(out, blob_ + text, length);
    out[length] = '\0';
    next_ = static_cast<int16_t>((next_ + 1) % kBufferCount);
    return out;
}

void xcTextTable::xUnload() {
    if (loadCount_ > 1) {
        --loadCount_;
        return;
    }
    release();
}
