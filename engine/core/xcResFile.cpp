#include "engine/core/xcResFile.h"

#include <cstring>

#include "engine/core/xErrors.h"

bool xcResStream::xRead(void* buffer, uint32_t n) {
    if (file_ == nullptr || n > end_ - position_) return false;
    if (n == 0) return true;
    if (file_->xSeek(static_cast<int32_t>(position_), xk_SEEK_BEGIN) != position_) return false;
    if (file_->xRead(buffer, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) return false;
    position_ += n;
    return true;
}

bool xcResStream::xReadInt32(int32_t* value) {
    uint8_t bytes[4];
    if (!xRead(bytes, sizeof bytes)) return false;
    *value = vorn::res::readInt32(bytes);
    return true;
}

bool xcResStream::xReadInt16(int16_t* value) {
    uint8_t bytes[2];
    if (!xRead(bytes, sizeof bytes)) return false;
    *value = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool xcResStream::xReadText(char* buffer, uint32_t size) {
    if (size == 0 || !xRead(buffer, size)) return false;
    buffer[size - 1] = '\0';
    return true;
}

xcResFile::xcResFile() {
    std::memset(name_, 0, sizeof name_);
    std::strcpy(name_, "RESOURCE.RES");
}

xcResFile::~xcResFile() { xClose(); }

bool xcResFile::xSetName(const char* name) {
    if (name == nullptr || std::strlen(name) >= kNameSize) return false;
    std::memset(name_, 0, sizeof name_);
    std::strcpy(name_, name);
    return true;
}

void xcResFile::xClose() {
    file_.xClose();
    sections_.clear();
}

int16_t xcResFile::xOpen() {
    xClose();
    if (!file_.xOpen(name_, xk_FILE_READ, 0)) return xk_ERROR_FILENOTFOUND;
    char signature[xk_RES_SIGNATURE_SIZE];
    if (file_.xRead(signature, sizeof signature) != xk_RES_SIGNATURE_SIZE ||
        std::memcmp(signature, xk_RES_SIGNATURE, sizeof signature) != 0) {
        xClose();
        return xk_ERROR_RESSIGNATURE;
    }
    walkSections(file_.xSize());
    return 0;
}

// Walks the headers once. A header whose data length is negative or runs past the end of the
// file cannot be skipped reliably, so the walk stops there: the sections before it stay usable
// and nothing after it is trusted. Each accepted section is remembered so that later look-ups
// need no further reads (the file does not change while the program runs).
void xcResFile::walkSections(uint32_t fileSize) {
    uint64_t offset = xk_RES_SIGNATURE_SIZE;
    while (offset + xk_RES_SECTION_HEADER_SIZE <= fileSize) {
        uint8_t bytes[xk_RES_SECTION_HEADER_SIZE];
        if (file_.xSeek(static_cast<int32_t>(offset), xk_SEEK_BEGIN) != offset ||
            file_.xRead(bytes, sizeof bytes) != xk_RES_SECTION_HEADER_SIZE) {
            break;
        }
        Section section;
        section.header.xDecode(bytes);
        const uint64_t dataOffset = offset + xk_RES_SECTION_HEADER_SIZE;
        if (section.header.dataLength < 0 ||
            dataOffset + static_cast<uint64_t>(section.header.dataLength) > fileSize) {
            break;
        }
        section.dataOffset = static_cast<uint32_t>(dataOffset);
        sections_.push_back(section);
        offset = dataOffset + static_cast<uint64_t>(section.header.dataLength);
    }
}

const xcResFile::Section* xcResFile::find(int32_t type, int32_t subtype) const {
    for (const Section& section : sections_) {
        if (section.header.type == type && section.header.subtype == subtype) return &section;
    }
    return nullptr;
}

int32_t xcResFile::xFindSection(int32_t type, int32_t subtype, xcResSectionHeader* header) {
    if (!xIsOpen()) return 0;
    const Section* section = find(type, subtype);
    if (section == nullptr) return 0;
    if (file_.xSeek(static_cast<int32_t>(section->dataOffset), xk_SEEK_BEGIN) != section->dataOffset) return 0;
    if (header != nullptr) *header = section->header;
    return 1;
}

int32_t xcResFile::xReadEntry(int32_t type, int32_t subtype, int32_t index, void* buffer, int32_t bufferSize) {
    if (!xIsOpen() || buffer == nullptr || index < 0) return 0;
    const Section* section = find(type, subtype);
    if (section == nullptr) return 0;
    const xcResSectionHeader& h = section->header;
    if (index >= h.count || h.entrySize <= 0 || h.entrySize != bufferSize) return 0;
    const uint64_t start = static_cast<uint64_t>(index) * static_cast<uint64_t>(h.entrySize);
    if (start + static_cast<uint64_t>(h.entrySize) > static_cast<uint64_t>(h.dataLength)) return 0;
    const uint64_t position = section->dataOffset + start;
    if (file_.xSeek(static_cast<int32_t>(position), xk_SEEK_BEGIN) != position) return 0;
    return file_.xRead(buffer, h.entrySize) == h.entrySize ? 1 : 0;
}

int32_t xcResFile::xOpenStream(int32_t streamId, xcResStream* stream) {
    if (streamId <= 0 || stream == nullptr || !xIsOpen()) return 0;
    const Section* section = find(xk_RES_ELEMENTS, streamId);
    if (section == nullptr) return 0;
    const xcResSectionHeader& h = section->header;
    // Every record starts with its 32-bit type, so a count the data cannot hold is a lie that
    // would keep the loader reading (and failing) billions of times.
    if (h.count < 0 || static_cast<uint64_t>(h.count) * 4 > static_cast<uint64_t>(h.dataLength)) return 0;
    if (file_.xSeek(static_cast<int32_t>(section->dataOffset), xk_SEEK_BEGIN) != section->dataOffset) return 0;
    stream->file_ = &file_;
    stream->streamId_ = streamId;
    stream->count_ = h.count;
    stream->position_ = section->dataOffset;
    stream->end_ = section->dataOffset + static_cast<uint32_t>(h.dataLength);
    return 1;
}
