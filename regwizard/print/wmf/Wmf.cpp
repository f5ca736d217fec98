#include "regwizard/print/wmf/Wmf.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace pelreg::wmf {
namespace {

uint16_t Get16(std::span<const uint8_t> d, size_t o) { return static_cast<uint16_t>(d[o] | (d[o + 1] << 8)); }
uint32_t Get32(std::span<const uint8_t> d, size_t o) {
    return static_cast<uint32_t>(Get16(d, o)) | (static_cast<uint32_t>(Get16(d, o + 2)) << 16);
}
void Put16(std::vector<uint8_t>& v, int value) {
    v.push_back(static_cast<uint8_t>(value & 0xFF));
    v.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& v, uint32_t value) {
    Put16(v, static_cast<int>(value & 0xFFFF));
    Put16(v, static_cast<int>(value >> 16));
}

} // namespace

std::optional<uint16_t> RecordView::U16(size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 2)
        return std::nullopt;
    return Get16(bytes_, offset);
}
std::optional<int16_t> RecordView::S16(size_t offset) const {
    auto v = U16(offset);
    if (!v)
        return std::nullopt;
    return static_cast<int16_t>(*v);
}
std::optional<uint32_t> RecordView::U32(size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4)
        return std::nullopt;
    return Get32(bytes_, offset);
}

uint16_t PlaceableChecksum(std::span<const uint8_t, kPlaceableHeaderSize> header) {
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= Get16(header, i);
    return sum;
}

std::optional<ParseError> ParseHeaders(std::span<const uint8_t> data, PlaceableHeader* placeable, MetaHeader* meta) {
    if (data.size() < kPlaceableHeaderSize)
        return ParseError{"shorter than the placeable header"};
    PlaceableHeader p;
    p.key = Get32(data, 0);
    if (p.key != kPlaceableKey)
        return ParseError{"not a placeable metafile (wrong key)"};
    p.handle = Get16(data, 4);
    p.left = static_cast<int16_t>(Get16(data, 6));
    p.top = static_cast<int16_t>(Get16(data, 8));
    p.right = static_cast<int16_t>(Get16(data, 10));
    p.bottom = static_cast<int16_t>(Get16(data, 12));
    p.unitsPerInch = Get16(data, 14);
    p.reserved = Get32(data, 16);
    p.checksum = Get16(data, 20);
    if (data.size() < kPlaceableHeaderSize + kMetaHeaderSize)
        return ParseError{"shorter than the metafile header"};
    MetaHeader m;
    const auto h = data.subspan(kPlaceableHeaderSize);
    m.type = Get16(h, 0);
    m.headerWords = Get16(h, 2);
    m.version = Get16(h, 4);
    m.sizeWords = Get32(h, 6);
    m.objectCount = Get16(h, 10);
    m.maxRecordWords = Get32(h, 12);
    m.parameterCount = Get16(h, 16);
    if (placeable)
        *placeable = p;
    if (meta)
        *meta = m;
    return std::nullopt;
}

std::optional<ParseError> ParseMetafile(std::span<const uint8_t> data, Metafile& out) {
    Metafile result;
    if (auto error = ParseHeaders(data, &result.placeable, &result.meta))
        return error;
    const MetaHeader& m = result.meta;
    if (m.headerWords != kMetaHeaderSize / 2)
        return ParseError{"metafile header size is not 9 words"};
    const uint64_t size = static_cast<uint64_t>(m.sizeWords) * 2;
    if (size == 0)
        return ParseError{"empty metafile"};
    if (size > kMaxMetafileBytes)
        return ParseError{"metafile too large"};
    if (size < kMetaHeaderSize || size > data.size() - kPlaceableHeaderSize)
        return ParseError{"metafile size field does not match the data"};
    result.bytes.assign(data.begin() + kPlaceableHeaderSize, data.begin() + kPlaceableHeaderSize + static_cast<ptrdiff_t>(size));
    const std::span<const uint8_t> body(result.bytes);
    size_t offset = kMetaHeaderSize;
    bool ended = false;
    while (offset < body.size()) {
        if (body.size() - offset < 6)
            return ParseError{"record header runs past the end"};
        const uint64_t words = Get32(body, offset);
        if (words < 3)
            return ParseError{"record shorter than three words"};
        if (words * 2 > body.size() - offset)
            return ParseError{"record runs past the end"};
        const size_t length = static_cast<size_t>(words * 2);
        result.records.emplace_back(offset, length);
        offset += length;
        if (Get16(body, offset - length + 4) == kEof) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return ParseError{"no end-of-file record"};
    out = std::move(result);
    return std::nullopt;
}

CWmf::~CWmf() { Clear(); }

void CWmf::Clear() {
    headersRead_ = false;
    handleMade_ = false;
    path_ = nullptr;
    module_ = nullptr;
    resourceName_ = 0;
    resourceType_.clear();
    placeable_ = {};
    meta_ = {};
    handle_.reset();
}

void CWmf::SetResource(const ResourceModule* module, int name, std::string_view type) {
    Clear();
    module_ = module;
    resourceName_ = name;
    resourceType_ = std::string(type);
    ReadHeaders();
}

void CWmf::SetFile(const char* path) {
    Clear();
    path_ = path;
    ReadHeaders();
}

std::optional<std::vector<uint8_t>> CWmf::LoadSource() {
    if (path_) {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            lastError_ = "cannot open the file";
            return std::nullopt;
        }
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        if (length < 0 || static_cast<uint64_t>(length) > kMaxMetafileBytes + kPlaceableHeaderSize) {
            lastError_ = "file too large";
            return std::nullopt;
        }
        in.seekg(0);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
            lastError_ = "short read";
            return std::nullopt;
        }
        return bytes;
    }
    if (module_) {
        auto found = module_->FindResource(resourceName_, resourceType_);
        if (!found) {
            lastError_ = "no such resource";
            return std::nullopt;
        }
        return std::vector<uint8_t>(found->begin(), found->end());
    }
    lastError_ = "no source";
    return std::nullopt;
}

bool CWmf::ReadHeaders() {
    if (headersRead_)
        return true;
    auto bytes = LoadSource();
    if (!bytes)
        return false;
    if (auto error = ParseHeaders(*bytes, &placeable_, &meta_)) {
        lastError_ = error->message;
        return false;
    }
    lastError_.clear();
    headersRead_ = true;
    return true;
}

bool CWmf::MakeHandle() {
    if (handleMade_)
        return true;
    auto bytes = LoadSource();
    if (!bytes)
        return false;
    auto metafile = std::make_unique<Metafile>();
    if (auto error = ParseMetafile(*bytes, *metafile)) {
        lastError_ = error->message;
        return false;
    }
    lastError_.clear();
    handle_ = std::move(metafile);
    handleMade_ = true;
    ++handlesMade_;
    return true;
}

const PlaceableHeader* CWmf::GetPlaceableHeader() { return ReadHeaders() ? &placeable_ : nullptr; }
const MetaHeader* CWmf::GetMetaHeader() { return ReadHeaders() ? &meta_ : nullptr; }

int CWmf::Play(RecordTarget& target, bool monochrome, void* extra) {
    if (!MakeHandle())
        return 0;
    PlayContext context{this, &target, monochrome, extra};
    target.BeginPlay(handle_->meta.objectCount);
    int played = 0;
    for (size_t i = 0; i < handle_->records.size(); ++i) {
        ++played;
        if (!PlayRecord(handle_->Record(i), context))
            break;
    }
    target.EndPlay();
    return played;
}

bool CWmf::PlayRecord(const RecordView& record, PlayContext& context) {
    size_t colourOffset = 0;
    switch (record.Function()) {
    case kSetBkColor:
    case kSetTextColor: colourOffset = 6; break;
    case kCreatePenIndirect: colourOffset = 12; break;
    case kCreateBrushIndirect: colourOffset = 8; break;
    default: break;
    }
    if (context.monochrome)
        context.target->ForceMonochrome();
    if (auto colour = colourOffset ? record.U32(colourOffset) : std::nullopt) {
        std::vector<uint8_t> copy(record.Bytes().begin(), record.Bytes().end());
        const uint32_t mapped = MapColour(*colour);
        for (int i = 0; i < 4; ++i)
            copy[colourOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(mapped >> (8 * i));
        context.target->PlayRecord(RecordView(copy));
    } else {
        context.target->PlayRecord(record);
    }
    return true;
}

void MetafileWriter::Record(uint16_t function, std::initializer_list<int> words) {
    const size_t size = 3 + words.size();
    Put32(body_, static_cast<uint32_t>(size));
    Put16(body_, function);
    for (int w : words)
        Put16(body_, w);
    maxRecordWords_ = std::max(maxRecordWords_, size);
}

void MetafileWriter::RawRecord(std::vector<uint8_t> record) {
    maxRecordWords_ = std::max(maxRecordWords_, record.size() / 2);
    body_.insert(body_.end(), record.begin(), record.end());
}

void MetafileWriter::SetTextColor(uint32_t colour) {
    Record(kSetTextColor, {static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16)});
}

int MetafileWriter::TakeSlot() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = true;
            return static_cast<int>(i);
        }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
}

void MetafileWriter::Delete(int slot) {
    Record(kDeleteObject, {slot});
    if (slot >= 0 && static_cast<size_t>(slot) < slots_.size())
        slots_[static_cast<size_t>(slot)] = false;
}

int MetafileWriter::CreatePen(int style, int width, uint32_t colour) {
    Record(kCreatePenIndirect, {style, width, 0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16)});
    return TakeSlot();
}

int MetafileWriter::CreateBrush(int style, uint32_t colour) {
    Record(kCreateBrushIndirect, {style, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16), 0});
    return TakeSlot();
}

int MetafileWriter::CreateFont(int height, int weight, std::string_view face) {
    std::vector<uint8_t> r;
    Put32(r, 28);
    Put16(r, kCreateFontIndirect);
    Put16(r, height);
    Put16(r, 0); // width
    Put16(r, 0); // escapement
    Put16(r, 0); // orientation
    Put16(r, weight);
    for (int i = 0; i < 8; ++i)
        r.push_back(0); // italic, underline, strike-out, charset, precisions, quality, pitch
    std::array<uint8_t, 32> name{};
    std::memcpy(name.data(), face.data(), std::min<size_t>(face.size(), 31));
    r.insert(r.end(), name.begin(), name.end());
    RawRecord(std::move(r));
    return TakeSlot();
}

void MetafileWriter::Polygon(const std::vector<std::pair<int, int>>& points) {
    std::vector<uint8_t> r;
    Put32(r, static_cast<uint32_t>(4 + points.size() * 2));
    Put16(r, kPolygon);
    Put16(r, static_cast<int>(points.size()));
    for (auto [x, y] : points) {
        Put16(r, x);
        Put16(r, y);
    }
    RawRecord(std::move(r));
}

void MetafileWriter::TextOut(int x, int y, std::string_view text) {
    std::vector<uint8_t> r;
    const size_t padded = (text.size() + 1) & ~size_t{1};
    Put32(r, static_cast<uint32_t>((12 + padded) / 2));
    Put16(r, kTextOut);
    Put16(r, static_cast<int>(text.size()));
    r.insert(r.end(), text.begin(), text.end());
    if (padded != text.size())
        r.push_back(0);
    Put16(r, y);
    Put16(r, x);
    RawRecord(std::move(r));
}

std::vector<uint8_t> MetafileWriter::Finish(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch) {
    Record(kEof, {});
    std::vector<uint8_t> out;
    Put32(out, kPlaceableKey);
    Put16(out, 0);
    Put16(out, left);
    Put16(out, top);
    Put16(out, right);
    Put16(out, bottom);
    Put16(out, unitsPerInch);
    Put32(out, 0);
    std::array<uint8_t, kPlaceableHeaderSize> header{};
    std::copy(out.begin(), out.end(), header.begin());
    Put16(out, PlaceableChecksum(header));
    Put16(out, 1);          // on disk
    Put16(out, 9);          // header words
    Put16(out, 0x0300);
    Put32(out, static_cast<uint32_t>((kMetaHeaderSize + body_.size()) / 2));
    Put16(out, static_cast<int>(std::max<size_t>(slots_.size(), 1)));
    Put32(out, static_cast<uint32_t>(maxRecordWords_));
    Put16(out, 0);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

} // namespace pelreg::wmf
