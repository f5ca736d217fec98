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

// One field of a record laid out in the file: a 32-bit number or a fixed-width name. The fields
// of a record follow each other without gaps in the order of its table, so one table gives both
// directions their offsets and the record its size.
template <typename R>
struct Field {
    int32_t R::*number = nullptr;
    char (R::*name)[xk_RES_NAME_SIZE] = nullptr;
    constexpr int32_t size() const { return number != nullptr ? 4 : xk_RES_NAME_SIZE; }
};
template <typename R>
constexpr Field<R> number(int32_t R::*member) { return {member, nullptr}; }
template <typename R>
constexpr Field<R> name(char (R::*member)[xk_RES_NAME_SIZE]) { return {nullptr, member}; }

// The bytes a table of fields takes.
template <typename R, size_t N>
constexpr int32_t recordSize(const Field<R> (&fields)[N]) {
    int32_t size = 0;
    for (const Field<R>& f : fields) size += f.size();
    return size;
}

template <typename R, size_t N>
void decodeFields(R& record, const uint8_t* p, const Field<R> (&fields)[N]) {
    for (const Field<R>& f : fields) {
        if (f.number != nullptr) record.*f.number = readInt32(p);
        else readName(p, record.*f.name);
        p += f.size();
    }
}

template <typename R, size_t N>
void encodeFields(const R& record, uint8_t* p, const Field<R> (&fields)[N]) {
    for (const Field<R>& f : fields) {
        if (f.number != nullptr) writeInt32(p, record.*f.number);
        else writeName(p, record.*f.name);
        p += f.size();
    }
}

} // namespace vorn::res

struct xcResSectionHeader {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t count = 0;
    int32_t entrySize = 0;
    int32_t dataLength = 0;

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResSectionHeader> kFields[] = {
        vorn::res::number(&xcResSectionHeader::type),
        vorn::res::number(&xcResSectionHeader::subtype),
        vorn::res::number(&xcResSectionHeader::count),
        vorn::res::number(&xcResSectionHeader::entrySize),
        vorn::res::number(&xcResSectionHeader::dataLength),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
};

// Section 1.
struct xcResFontEntry {
    int32_t id = 0;
    char face[xk_RES_NAME_SIZE] = {};
    int32_t height = 0;

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResFontEntry> kFields[] = {
        vorn::res::number(&xcResFontEntry::id),
        vorn::res::name(&xcResFontEntry::face),
        vorn::res::number(&xcResFontEntry::height),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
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

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResBitmapEntry> kFields[] = {
        vorn::res::number(&xcResBitmapEntry::id),
        vorn::res::name(&xcResBitmapEntry::fileName),
        vorn::res::number(&xcResBitmapEntry::pathPrefix),
        vorn::res::number(&xcResBitmapEntry::colourKey),
        vorn::res::number(&xcResBitmapEntry::preload),
        vorn::res::number(&xcResBitmapEntry::width),
        vorn::res::number(&xcResBitmapEntry::height),
        vorn::res::number(&xcResBitmapEntry::group),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
};

// Section 3. For CD audio the name is the track number in decimal.
struct xcResMediaEntry {
    int32_t id = 0;
    char name[xk_RES_NAME_SIZE] = {};
    int32_t pathPrefix = 0;
    int32_t preload = 0;
    int32_t loop = 0;
    int32_t mediaType = 0;

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResMediaEntry> kFields[] = {
        vorn::res::number(&xcResMediaEntry::id),
        vorn::res::name(&xcResMediaEntry::name),
        vorn::res::number(&xcResMediaEntry::pathPrefix),
        vorn::res::number(&xcResMediaEntry::preload),
        vorn::res::number(&xcResMediaEntry::loop),
        vorn::res::number(&xcResMediaEntry::mediaType),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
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

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResCutEntry> kFields[] = {
        vorn::res::number(&xcResCutEntry::id),
        vorn::res::number(&xcResCutEntry::bitmapId),
        vorn::res::number(&xcResCutEntry::keyed),
        vorn::res::number(&xcResCutEntry::special),
        vorn::res::number(&xcResCutEntry::sourceX),
        vorn::res::number(&xcResCutEntry::sourceY),
        vorn::res::number(&xcResCutEntry::width),
        vorn::res::number(&xcResCutEntry::height),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
};

// Section 5.
struct xcResScreenEntry {
    int32_t id = 0;
    int32_t backdropBitmap = 0;
    int32_t streamId = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResScreenEntry> kFields[] = {
        vorn::res::number(&xcResScreenEntry::id),
        vorn::res::number(&xcResScreenEntry::backdropBitmap),
        vorn::res::number(&xcResScreenEntry::streamId),
        vorn::res::number(&xcResScreenEntry::width),
        vorn::res::number(&xcResScreenEntry::height),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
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

    // The fields in the file's order: decoding and encoding both read this table.
    static constexpr vorn::res::Field<xcResPopupEntry> kFields[] = {
        vorn::res::number(&xcResPopupEntry::id),
        vorn::res::number(&xcResPopupEntry::backdropBitmap),
        vorn::res::number(&xcResPopupEntry::streamId),
        vorn::res::number(&xcResPopupEntry::width),
        vorn::res::number(&xcResPopupEntry::height),
        vorn::res::number(&xcResPopupEntry::x),
        vorn::res::number(&xcResPopupEntry::y),
        vorn::res::number(&xcResPopupEntry::keyedBackdrop),
    };

    void xDecode(const uint8_t* p) { vorn::res::decodeFields(*this, p, kFields); }
    void xEncode(uint8_t* p) const { vorn::res::encodeFields(*this, p, kFields); }
};

// Each table covers its record's whole size in the file.
static_assert(vorn::res::recordSize(xcResSectionHeader::kFields) == xk_RES_SECTION_HEADER_SIZE);
static_assert(vorn::res::recordSize(xcResFontEntry::kFields) == xk_RES_FONT_ENTRY_SIZE);
static_assert(vorn::res::recordSize(xcResBitmapEntry::kFields) == xk_RES_BITMAP_ENTRY_SIZE);
static_assert(vorn::res::recordSize(xcResMediaEntry::kFields) == xk_RES_MEDIA_ENTRY_SIZE);
static_assert(vorn::res::recordSize(xcResCutEntry::kFields) == xk_RES_CUT_ENTRY_SIZE);
static_assert(vorn::res::recordSize(xcResScreenEntry::kFields) == xk_RES_SCREEN_ENTRY_SIZE);
static_assert(vorn::res::recordSize(xcResPopupEntry::kFields) == xk_RES_POPUP_ENTRY_SIZE);
