#pragma once
// Layout of DATA\TAVIK.RES: the section header and the fixed-size entries of sections 1 to 6.
// The engine's lists decode entries with these, and the data compiler encodes them, so both sides
// agree byte for byte. Every integer is little-endian; decoding never trusts a name field to carry
// its own terminating zero.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Section types.
inline constexpr int32_t xk_RES_FONTS = 1;
inline constexpr int32_t xk_RES_BITMAPS = 2;
inline constexpr int32_t xk_RES_MEDIA = 3;
inline constexpr int32_t xk_RES_CUTS = 4;
inline constexpr int32_t xk_RES_SCREENS = 5;
inline constexpr int32_t xk_RES_POPUPS = 6;
inline constexpr int32_t xk_RES_ELEMENTS = 7;

// Entry sizes of sections 1 to 6 (index = section type; 0 and 7 have none).
inline constexpr int32_t xk_RES_FONT_ENTRY_SIZE = 40;
inline constexpr int32_t xk_RES_BITMAP_ENTRY_SIZE = 60;
inline constexpr int32_t xk_RES_MEDIA_ENTRY_SIZE = 52;
inline constexpr int32_t xk_RES_CUT_ENTRY_SIZE = 32;
inline constexpr int32_t xk_RES_SCREEN_ENTRY_SIZE = 20;
inline constexpr int32_t xk_RES_POPUP_ENTRY_SIZE = 32;

inline constexpr int32_t xResEntrySize(int32_t type) {
    switch (type) {
    case xk_RES_FONTS: return xk_RES_FONT_ENTRY_SIZE;
    case xk_RES_BITMAPS: return xk_RES_BITMAP_ENTRY_SIZE;
    case xk_RES_MEDIA: return xk_RES_MEDIA_ENTRY_SIZE;
    case xk_RES_CUTS: return xk_RES_CUT_ENTRY_SIZE;
    case xk_RES_SCREENS: return xk_RES_SCREEN_ENTRY_SIZE;
    case xk_RES_POPUPS: return xk_RES_POPUP_ENTRY_SIZE;
    default: return 0;
    }
}

inline constexpr char xk_RES_SIGNATURE[8] = {'[', 'V', 'O', 'R', 'N', '4', '0', ']'};
inline constexpr int32_t xk_RES_SIGNATURE_SIZE = 8;
inline constexpr int32_t xk_RES_SECTION_HEADER_SIZE = 20;
// Every fixed-width name field of an entry (face, file, media name) is this long, zero included.
inline constexpr int32_t xk_RES_NAME_SIZE = 32;

// Media types of section 3.
inline constexpr int32_t xk_MEDIA_MIDI = 0;
inline constexpr int32_t xk_MEDIA_WAV = 1;
inline constexpr int32_t xk_MEDIA_CDAUDIO = 2;
inline constexpr int32_t xk_MEDIA_AVI = 3;
inline constexpr int32_t xk_MEDIA_FLC = 4;

namespace vorn::res {

inline int32_t readInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline void writeInt32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Copies a fixed-width name field and always ends it with a zero, even when the file did not.
inline void readName(const uint8_t* p, char (&out)[xk_RES_NAME_SIZE]) {
    std::memcpy(out, p, xk_RES_NAME_SIZE);
    out[xk_RES_NAME_SIZE - 1] = '\0';
}

// Writes a name zero-padded to the full field; a longer name is cut to 31 characters.
inline void writeName(uint8_t* p, const char* name) {
    std::memset(p, 0, xk_RES_NAME_SIZE);
    const size_t n = name ? strnlen(name, xk_RES_NAME_SIZE - 1) : 0;
    if (n > 0) std::memcpy(p, name, n);
}

} // namespace vorn::res

struct xcResSectionHeader {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t count = 0;
    int32_t entrySize = 0;
    int32_t dataLength = 0;

    void xDecode(const uint8_t* p) {
        type = vorn::res::readInt32(p);
        subtype = vorn::res::readInt32(p + 4);
        count = vorn::res::readInt32(p + 8);
        entrySize = vorn::res::readInt32(p + 12);
        dataLength = vorn::res::readInt32(p + 16);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, type);
        vorn::res::writeInt32(p + 4, subtype);
        vorn::res::writeInt32(p + 8, count);
        vorn::res::writeInt32(p + 12, entrySize);
        vorn::res::writeInt32(p + 16, dataLength);
    }
};

// Section 1.
struct xcResFontEntry {
    int32_t id = 0;
    char face[xk_RES_NAME_SIZE] = {};
    int32_t height = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        vorn::res::readName(p + 4, face);
        height = vorn::res::readInt32(p + 36);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeName(p + 4, face);
        vorn::res::writeInt32(p + 36, height);
    }
};

// Section 2.
struct xcResBitmapEntry {
    int32_t id = 0;
    char fileName[xk_RES_NAME_SIZE] = {};
    int32_t pathPrefix = 0;
    int32_t colourKey = 0;
    int32_t preload = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t group = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        vorn::res::readName(p + 4, fileName);
        pathPrefix = vorn::res::readInt32(p + 36);
        colourKey = vorn::res::readInt32(p + 40);
        preload = vorn::res::readInt32(p + 44);
        width = vorn::res::readInt32(p + 48);
        height = vorn::res::readInt32(p + 52);
        group = vorn::res::readInt32(p + 56);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeName(p + 4, fileName);
        vorn::res::writeInt32(p + 36, pathPrefix);
        vorn::res::writeInt32(p + 40, colourKey);
        vorn::res::writeInt32(p + 44, preload);
        vorn::res::writeInt32(p + 48, width);
        vorn::res::writeInt32(p + 52, height);
        vorn::res::writeInt32(p + 56, group);
    }
};

// Section 3. For CD audio the name is the track number in decimal.
struct xcResMediaEntry {
    int32_t id = 0;
    char name[xk_RES_NAME_SIZE] = {};
    int32_t pathPrefix = 0;
    int32_t preload = 0;
    int32_t loop = 0;
    int32_t mediaType = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        vorn::res::readName(p + 4, name);
        pathPrefix = vorn::res::readInt32(p + 36);
        preload = vorn::res::readInt32(p + 40);
        loop = vorn::res::readInt32(p + 44);
        mediaType = vorn::res::readInt32(p + 48);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeName(p + 4, name);
        vorn::res::writeInt32(p + 36, pathPrefix);
        vorn::res::writeInt32(p + 40, preload);
        vorn::res::writeInt32(p + 44, loop);
        vorn::res::writeInt32(p + 48, mediaType);
    }
};

// Section 4.
struct xcResCutEntry {
    int32_t id = 0;
    int32_t bitmapId = 0;
    int32_t keyed = 0;
    int32_t special = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        bitmapId = vorn::res::readInt32(p + 4);
        keyed = vorn::res::readInt32(p + 8);
        special = vorn::res::readInt32(p + 12);
        sourceX = vorn::res::readInt32(p + 16);
        sourceY = vorn::res::readInt32(p + 20);
        width = vorn::res::readInt32(p + 24);
        height = vorn::res::readInt32(p + 28);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeInt32(p + 4, bitmapId);
        vorn::res::writeInt32(p + 8, keyed);
        vorn::res::writeInt32(p + 12, special);
        vorn::res::writeInt32(p + 16, sourceX);
        vorn::res::writeInt32(p + 20, sourceY);
        vorn::res::writeInt32(p + 24, width);
        vorn::res::writeInt32(p + 28, height);
    }
};

// Section 5.
struct xcResScreenEntry {
    int32_t id = 0;
    int32_t backdropBitmap = 0;
    int32_t streamId = 0;
    int32_t width = 0;
    int32_t height = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        backdropBitmap = vorn::res::readInt32(p + 4);
        streamId = vorn::res::readInt32(p + 8);
        width = vorn::res::readInt32(p + 12);
        height = vorn::res::readInt32(p + 16);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeInt32(p + 4, backdropBitmap);
        vorn::res::writeInt32(p + 8, streamId);
        vorn::res::writeInt32(p + 12, width);
        vorn::res::writeInt32(p + 16, height);
    }
};

// Section 6.
struct xcResPopupEntry {
    int32_t id = 0;
    int32_t backdropBitmap = 0;
    int32_t streamId = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t keyedBackdrop = 0;

    void xDecode(const uint8_t* p) {
        id = vorn::res::readInt32(p);
        backdropBitmap = vorn::res::readInt32(p + 4);
        streamId = vorn::res::readInt32(p + 8);
        width = vorn::res::readInt32(p + 12);
        height = vorn::res::readInt32(p + 16);
        x = vorn::res::readInt32(p + 20);
        y = vorn::res::readInt32(p + 24);
        keyedBackdrop = vorn::res::readInt32(p + 28);
    }
    void xEncode(uint8_t* p) const {
        vorn::res::writeInt32(p, id);
        vorn::res::writeInt32(p + 4, backdropBitmap);
        vorn::res::writeInt32(p + 8, streamId);
        vorn::res::writeInt32(p + 12, width);
        vorn::res::writeInt32(p + 16, height);
        vorn::res::writeInt32(p + 20, x);
        vorn::res::writeInt32(p + 24, y);
        vorn::res::writeInt32(p + 28, keyedBackdrop);
    }
};
