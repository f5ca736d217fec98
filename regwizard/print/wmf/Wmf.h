#pragma once
// Placeable metafiles (a 22-byte placeable header in front of a standard 16-bit metafile): a
// bounded reader, the record walk the form's templates are played through, and a writer for the
// tool that makes those templates. Nothing here draws; a player over a device context receives the
// records one by one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelreg::wmf {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr size_t kPlaceableHeaderSize = 22;
inline constexpr size_t kMetaHeaderSize = 18;
// Templates are a few kilobytes; anything far beyond is not one of ours.
inline constexpr size_t kMaxMetafileBytes = 4 * 1024 * 1024;

// Record function numbers.
enum Function : uint16_t {
    kEof = 0x0000,
    kSetBkColor = 0x0201,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetTextAlign = 0x012E,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kMoveTo = 0x0214,
    kLineTo = 0x0213,
    kRectangle = 0x041B,
    kEllipse = 0x0418,
    kPolygon = 0x0324,
    kTextOut = 0x0521,
};

struct PlaceableHeader {
    uint32_t key = 0;
    uint16_t handle = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    uint16_t unitsPerInch = 0;
    uint32_t reserved = 0;
    uint16_t checksum = 0;
};

struct MetaHeader {
    uint16_t type = 0;
    uint16_t headerWords = 0;
    uint16_t version = 0;
    uint32_t sizeWords = 0;
    uint16_t objectCount = 0;
    uint32_t maxRecordWords = 0;
    uint16_t parameterCount = 0;
};

// One record as it stands in the metafile: size in words (4), function (2), parameters.
// Every accessor is bounded by the record's own length.
class RecordView {
public:
    explicit RecordView(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::span<const uint8_t> Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    uint16_t Function() const { return U16(4).value_or(0); }
    std::optional<uint16_t> U16(size_t offset) const;
    std::optional<int16_t> S16(size_t offset) const;
    std::optional<uint32_t> U32(size_t offset) const;

private:
    std::span<const uint8_t> bytes_;
};

uint16_t PlaceableChecksum(std::span<const uint8_t, kPlaceableHeaderSize> header);

// A whole metafile checked against its data. Parsing refuses (with a reason) a wrong key, a size
// field that does not match the bytes, and any record shorter than three words or running past the
// end; the record list then ends at the end-of-file record.
struct Metafile {
    PlaceableHeader placeable;
    MetaHeader meta;
    std::vector<uint8_t> bytes; // from the standard header on
    std::vector<std::pair<size_t, size_t>> records; // offset and length into bytes
    RecordView Record(size_t index) const {
        return RecordView(std::span<const uint8_t>(bytes).subspan(records[index].first, records[index].second));
    }
};

struct ParseError {
    std::string message;
};

// Reads only the two headers (the headers-only read needs no more of the file).
std::optional<ParseError> ParseHeaders(std::span<const uint8_t> data, PlaceableHeader* placeable, MetaHeader* meta);
std::optional<ParseError> ParseMetafile(std::span<const uint8_t> data, Metafile& out);

// Where the library keeps its built-in pictures: name and type to bytes.
class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    virtual std::optional<std::span<const uint8_t>> FindResource(int name, std::string_view type) const = 0;
};

// What a metafile is played into: one record at a time, plus the monochrome override.
class RecordTarget {
public:
    virtual ~RecordTarget() = default;
    virtual void BeginPlay(uint16_t objectCount) = 0;
    virtual void PlayRecord(const RecordView& record) = 0;
    // Every pen black, text black on white.
    virtual void ForceMonochrome() = 0;
    virtual void EndPlay() = 0;
};

class CWmf {
public:
    struct PlayContext {
        CWmf* wmf = nullptr;
        RecordTarget* target = nullptr;
        bool monochrome = false;
        void* extra = nullptr;
    };

    CWmf() = default;
    virtual ~CWmf();
    CWmf(const CWmf&) = delete;
    CWmf& operator=(const CWmf&) = delete;

    virtual void SetResource(const ResourceModule* module, int name, std::string_view type);
    virtual void SetFile(const char* path);
    virtual const PlaceableHeader* GetPlaceableHeader();
    virtual const MetaHeader* GetMetaHeader();
    // Answers the number of records played (at least 1 for a playable picture), 0 when there is none.
    virtual int Play(RecordTarget& target, bool monochrome, void* extra);
    virtual uint32_t MapColour(uint32_t colour) { return colour; }
    virtual bool MakeHandle();
    virtual bool PlayRecord(const RecordView& record, PlayContext& context);
    virtual void Clear();
    virtual bool ReadHeaders();

    // Why the last read failed (empty after a good read).
    const std::string& LastError() const { return lastError_; }
    int HandleMadeCount() const { return handlesMade_; }

private:
    std::optional<std::vector<uint8_t>> LoadSource();

    bool headersRead_ = false;
    bool handleMade_ = false;
    const char* path_ = nullptr;
    const ResourceModule* module_ = nullptr;
    int resourceName_ = 0;
    std::string resourceType_;
    PlaceableHeader placeable_;
    MetaHeader meta_;
    std::unique_ptr<Metafile> handle_;
    std::string lastError_;
    int handlesMade_ = 0;
};

// Builds placeable metafiles record by record; used by the template tool and by tests.
class MetafileWriter {
public:
    void Record(uint16_t function, std::initializer_list<int> words);
    void SetWindowOrg(int x, int y) { Record(kSetWindowOrg, {y, x}); }
    void SetWindowExt(int x, int y) { Record(kSetWindowExt, {y, x}); }
    void SetTextAlign(int align) { Record(kSetTextAlign, {align, 0}); }
    void SetBkMode(int mode) { Record(kSetBkMode, {mode}); }
    void SetTextColor(uint32_t colour);
    // Each Create* takes the lowest free object slot, as the player does; answers it.
    int CreatePen(int style, int width, uint32_t colour);
    int CreateBrush(int style, uint32_t colour);
    int CreateFont(int height, int weight, std::string_view face);
    void Select(int slot) { Record(kSelectObject, {slot}); }
    void Delete(int slot);
    void MoveTo(int x, int y) { Record(kMoveTo, {y, x}); }
    void LineTo(int x, int y) { Record(kLineTo, {y, x}); }
    void Rectangle(int l, int t, int r, int b) { Record(kRectangle, {b, r, t, l}); }
    void Ellipse(int l, int t, int r, int b) { Record(kEllipse, {b, r, t, l}); }
    void Polygon(const std::vector<std::pair<int, int>>& points);
    void TextOut(int x, int y, std::string_view text);
    void RawRecord(std::vector<uint8_t> record);
    std::vector<uint8_t> Finish(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch);

private:
    int TakeSlot();
    std::vector<uint8_t> body_;
    std::vector<bool> slots_;
    size_t maxRecordWords_ = 3;
};

} // namespace pelreg::wmf
