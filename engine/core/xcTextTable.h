#pragma once
// VORNTEXT.TEX: numbered texts, each with one or more variants, loaded whole into memory.
// Answers are copied into four rotating 80-byte buffers, so up to four can be used at once
// (the arguments of one formatted message); a buffer stays valid for four more fetches.
//
// Load and unload are counted: a pop-up that loads the table over a screen that already holds
// it, and unloads it on closing, leaves the table in place for the screen below.
#include <cstddef>
#include <cstdint>

class xcTextTable {
public:
    static constexpr int kBufferCount = 4;
    static constexpr int kBufferSize = 80;
    // The stored file name holds 63 characters and the terminating zero.
    static constexpr size_t kNameSize = 64;

    xcTextTable();
    ~xcTextTable();
    xcTextTable(const xcTextTable&) = delete;
    xcTextTable& operator=(const xcTextTable&) = delete;

    // 1 when loaded (already loaded: counted, not read again, a new name ignored), 0 when the
    // file is missing, damaged (its size word exceeds the file), the name does not fit, or no
    // memory is left. A non-null name replaces the stored one.
    int32_t xLoad(const char* name = nullptr);
    // Text `number`, variant 0 .. V - 1 or -1 for a random one; "" when not loaded or when the
    // number, the variant or the text's place lies outside the loaded table. At most 79
    // characters are answered.
    const char* xGetText(int32_t number, int32_t variant);
    // Undoes one load; the table is freed when the last load is undone.
    void xUnload();

    bool xIsLoaded() const { return loaded_ != 0; }
    int32_t xLoadCount() const { return loadCount_; }
    // Texts the loaded table holds (the offset table ends where the first text begins).
    int32_t xTextCount() const { return textCount_; }
    const char* xGetFileName() const { return fileName_; }

private:
    void release();
    uint32_t word32(uint32_t offset) const;

    int16_t next_ = 0;
    char buffers_[kBufferCount][kBufferSize];
    char fileName_[kNameSize];
    uint8_t* blob_ = nullptr;
    uint32_t blobSize_ = 0;
    int32_t loaded_ = 0;
    int32_t loadCount_ = 0;
    int32_t textCount_ = 0;
};
