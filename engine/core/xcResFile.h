#pragma once
// DATA\TAVIK.RES: the one binary file that describes every font, bitmap, media item, image cut,
// screen, pop-up and element stream. The file is outside input, so the section walk checks every
// header against the file once at open: a section whose length is negative or runs past the end
// ends the walk, and no read ever crosses from one section into the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/xcFile.h"
#include "engine/core/xcResFileFormat.h"

class xcResFile;

// An open element stream: the loader reads its records in order. Reads are bounded by the
// stream's section and seek to their own position first, so an entry read in between (a picture
// looking up its cut while the screen loads) does not disturb the stream.
class xcResStream {
public:
    int32_t xStreamId() const { return streamId_; }
    int32_t xRecordCount() const { return count_; }
    // Bytes of the section not read yet.
    uint32_t xRemaining() const { return end_ - position_; }

    // All-or-nothing reads: true when every byte came from inside the stream's section.
    bool xRead(void* buffer, uint32_t n);
    bool xReadInt32(int32_t* value);
    bool xReadInt16(int16_t* value);
    // A fixed-width text field of `size` bytes; the copy always ends in a zero.
    bool xReadText(char* buffer, uint32_t size);

private:
    friend class xcResFile;
    xcFile* file_ = nullptr;
    int32_t streamId_ = 0;
    int32_t count_ = 0;
    uint32_t position_ = 0;
    uint32_t end_ = 0;
};

class xcResFile {
public:
    // The name field holds 39 characters and the terminating zero.
    static constexpr size_t kNameSize = 40;

    xcResFile();
    ~xcResFile();
    xcResFile(const xcResFile&) = delete;
    xcResFile& operator=(const xcResFile&) = delete;

    // Sets the name opened by xOpen; false (name unchanged) when it does not fit the field.
    bool xSetName(const char* name);
    const char* xGetName() const { return name_; }

    // Opens the named file for reading and checks the signature: 0, xk_ERROR_FILENOTFOUND or
    // xk_ERROR_RESSIGNATURE (fewer than 8 bytes, or not exactly "[VORN40]"). An open file is
    // closed and opened again. After a failure the file is closed.
    int16_t xOpen();
    void xClose();
    bool xIsOpen() const { return file_.xIsOpen(); }

    // 1 and the section's header, with the file at its data, when the first section of this
    // type and subtype exists; 0 when the file is not open or there is none.
    int32_t xFindSection(int32_t type, int32_t subtype, xcResSectionHeader* header);

    // Reads entry `index` (0 .. count - 1) of the first section (type, subtype) into buffer,
    // which holds bufferSize bytes. 1 only when the section exists, its entry size equals
    // bufferSize, the entry lies inside the section's data and every byte was read.
    int32_t xReadEntry(int32_t type, int32_t subtype, int32_t index, void* buffer, int32_t bufferSize);

    // 1 and the stream descriptor for stream id > 0 whose section exists and can hold its
    // record count (at least a type word each); 0 otherwise.
    int32_t xOpenStream(int32_t streamId, xcResStream* stream);

    // The sections the walk accepted, in file order (for tools and tests).
    size_t xSectionCount() const { return sections_.size(); }

private:
    struct Section {
        xcResSectionHeader header;
        uint32_t dataOffset = 0;
    };

    void walkSections(uint32_t fileSize);
    const Section* find(int32_t type, int32_t subtype) const;

    char name_[kNameSize];
    xcFile file_;
    std::vector<Section> sections_;
};
