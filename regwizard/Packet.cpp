#include "regwizard/Packet.h"

#include <algorithm>
#include <cstring>

namespace pelreg {
namespace {

void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

[[noreturn]] void EndOfFile() { throw PacketError(PacketError::Kind::EndOfFile, "packet file ends early"); }

void WriteHeader(PacketStream& file, const CPacketRecord& record) {
    uint8_t header[CPacketRecord::kHeaderSize];
    PutLe32(header, record.version);
    PutLe32(header + 4, record.type);
    PutLe32(header + 8, record.length);
    PutLe32(header + 12, record.checksum);
    file.Write(header, sizeof header);
}

std::unique_ptr<CPacketRecord> MakeRecord(uint32_t type) {
    switch (type) {
    case 1: return std::make_unique<CPacketFolder>();
    case 1000: return std::make_unique<CPacketSection>();
    case 2000: return std::make_unique<CPacketStatus>();
    case 1001: return std::make_unique<CPacketSection1001>();
    case 1002: return std::make_unique<CPacketSection1002>();
    case 1003: return std::make_unique<CPacketSection1003>();
    case 2001: return std::make_unique<CPacketStatus2001>();
    case 2002: return std::make_unique<CPacketStatus2002>();
    case 2003: return std::make_unique<CPacketStatus2003>();
    default: return nullptr;
    }
}

// A length that cannot hold its own header, or runs past the file, would let a reader loop in place
// or skip outside the data. Running past the file is what a file cut short looks like.
void CheckLength(uint32_t length, uint64_t start, const PacketStream& file) {
    if (length < CPacketRecord::kHeaderSize)
        throw PacketError(PacketError::Kind::InvalidFile, "packet record shorter than its header");
    if (length > file.Size() - start)
        EndOfFile();
}

} // namespace

size_t PacketStream::Read(void* buffer, size_t size) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, Remaining()));
    if (count)
        std::memcpy(buffer, data_.data() + position_, count);
    position_ += count;
    return count;
}

void PacketStream::Write(const void* buffer, size_t size) {
    if (position_ > data_.size())
        data_.resize(position_, 0);
    const size_t end = position_ + size;
    if (end > data_.size())
        data_.resize(end);
    if (size)
        std::memcpy(data_.data() + position_, buffer, size);
    position_ = end;
}

void AddToChecksum(uint32_t& sum, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        sum += p[i];
}

void ReadExact(PacketStream& file, void* buffer, size_t size, uint32_t& sum) {
    if (file.Read(buffer, size) != size)
        EndOfFile();
    AddToChecksum(sum, buffer, size);
}

uint32_t ReadNumber(PacketStream& file, uint32_t& sum) {
    uint8_t bytes[4];
    ReadExact(file, bytes, 4, sum);
    return GetLe32(bytes);
}

uint16_t ReadCode(PacketStream& file, uint32_t& sum) {
    uint8_t bytes[2];
    ReadExact(file, bytes, 2, sum);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::string ReadPacketString(PacketStream& file, uint32_t& sum) {
    const uint32_t count = ReadNumber(file, sum);
    if (count > file.Remaining())
        EndOfFile();
    std::string text(count, '\0');
    ReadExact(file, text.data(), count, sum);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    return text;
}

void WriteNumber(PacketStream& file, uint32_t value, uint32_t& sum) {
    uint8_t bytes[4];
    PutLe32(bytes, value);
    file.Write(bytes, 4);
    AddToChecksum(sum, bytes, 4);
}

void WriteCode(PacketStream& file, uint16_t value, uint32_t& sum) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    file.Write(bytes, 2);
    AddToChecksum(sum, bytes, 2);
}

void WritePacketString(PacketStream& file, const std::string& text, uint32_t& sum) {
    WriteNumber(file, static_cast<uint32_t>(text.size()), sum);
    file.Write(text.data(), text.size());
    AddToChecksum(sum, text.data(), text.size());
}

void CPacketRecord::Write(PacketStream& file) {
    const uint64_t start = file.Tell();
    version = GetRecordVersion();
    type = GetRecordType();
    length = 0;
    checksum = 0;
    WriteHeader(file, *this);
    WriteBody(file, checksum);
    const uint64_t end = file.Tell();
    length = static_cast<uint32_t>(end - start);
    file.Seek(start);
    WriteHeader(file, *this);
    file.Seek(end);
}

void CPacketRecord::Read(PacketStream& file) {
    PacketReadLimits limits;
    Read(file, limits);
}

void CPacketRecord::Read(PacketStream& file, PacketReadLimits& limits) {
    const uint64_t start = file.Tell();
    uint8_t header[kHeaderSize];
    if (file.Read(header, sizeof header) != sizeof header)
        EndOfFile();
    version = GetLe32(header);
    type = GetLe32(header + 4);
    length = GetLe32(header + 8);
    checksum = GetLe32(header + 12);
    CheckLength(length, start, file);
    uint32_t sum = 0;
    ReadBody(file, sum, limits);
    if (sum != checksum)
        throw PacketError(PacketError::Kind::InvalidFile, "packet record checksum mismatch");
}

std::unique_ptr<CPacketRecord> ReadPacketRecord(PacketStream& file) {
    PacketReadLimits limits;
    return ReadPacketRecord(file, limits);
}

std::unique_ptr<CPacketRecord> ReadPacketRecord(PacketStream& file, PacketReadLimits& limits) {
    if (++limits.records > PacketReadLimits::kMaxRecords)
        throw PacketError(PacketError::Kind::TooComplex, "packet holds too many records");
    const uint64_t start = file.Tell();
    uint8_t header[CPacketRecord::kHeaderSize];
    if (file.Read(header, sizeof header) != sizeof header)
        EndOfFile();
    file.Seek(start);
    const uint32_t type = GetLe32(header + 4);
    const uint32_t length = GetLe32(header + 8);
    std::unique_ptr<CPacketRecord> record = MakeRecord(type);
    if (!record) {
        CheckLength(length, start, file);
        file.Seek(start + length);
        return nullptr;
    }
    record->Read(file, limits);
    return record;
}

void CPacketFolder::ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) {
    name = ReadPacketString(file, sum);
    const uint32_t count = ReadNumber(file, sum);
    DeleteChildren();
    if (++limits.depth > PacketReadLimits::kMaxDepth)
        throw PacketError(PacketError::Kind::TooComplex, "packet folders nest too deep");
    for (uint32_t i = 0; i < count; ++i)
        AddChild(ReadPacketRecord(file, limits));
    --limits.depth;
}

void CPacketFolder::WriteBody(PacketStream& file, uint32_t& sum) const {
    WritePacketString(file, name, sum);
    WriteNumber(file, static_cast<uint32_t>(children.size()), sum);
    // Each child carries its own checksum: its bytes stay out of the folder's sum.
    for (const auto& child : children)
        child->Write(file);
}

void CPacketFolder::AddChild(std::unique_ptr<CPacketRecord> child) {
    if (child)
        children.push_back(std::move(child));
}

void CPacketSection::ReadPairs(PacketStream& file, uint32_t& sum) {
    name = ReadPacketString(file, sum);
    const uint32_t count = ReadNumber(file, sum);
    Clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string key = ReadPacketString(file, sum);
        std::string value = ReadPacketString(file, sum);
        AddPair(key, value);
    }
}

void CPacketSection::WritePairs(PacketStream& file, uint32_t& sum) const {
    WritePacketString(file, name, sum);
    WriteNumber(file, static_cast<uint32_t>(keys.size()), sum);
    for (size_t i = 0; i < keys.size(); ++i) {
        WritePacketString(file, keys[i], sum);
        WritePacketString(file, i < values.size() ? values[i] : std::string(), sum);
    }
}

void CPacketSection::ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) { ReadPairs(file, sum); }

void CPacketSection::WriteBody(PacketStream& file, uint32_t& sum) const { WritePairs(file, sum); }

void CPacketSection::AddPair(const std::string& key, const std::string& value) {
    keys.push_back(key);
    values.push_back(value);
}

bool CPacketSection::GetPair(size_t index, std::string& key, std::string& value) const {
    if (index >= keys.size() || index >= values.size())
        return false;
    key = keys[index];
    value = values[index];
    return true;
}

void CPacketSection::Clear() {
    keys.clear();
    values.clear();
}

void CPacketStatus::ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) {
    textA = ReadPacketString(file, sum);
    number = ReadNumber(file, sum);
    textB = ReadPacketString(file, sum);
}

void CPacketStatus::WriteBody(PacketStream& file, uint32_t& sum) const {
    WritePacketString(file, textA, sum);
    WriteNumber(file, number, sum);
    WritePacketString(file, textB, sum);
}

void CPacketEntry1001::Read(PacketStream& file, uint32_t& sum) {
    name = ReadPacketString(file, sum);
    numberA = ReadNumber(file, sum);
    numberB = ReadNumber(file, sum);
    const uint32_t count = ReadNumber(file, sum);
    values.clear();
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(ReadPacketString(file, sum));
}

void CPacketEntry1001::Write(PacketStream& file, uint32_t& sum) const {
    WritePacketString(file, name, sum);
    WriteNumber(file, numberA, sum);
    WriteNumber(file, numberB, sum);
    WriteNumber(file, static_cast<uint32_t>(values.size()), sum);
    for (const std::string& value : values)
        WritePacketString(file, value, sum);
}

void CPacketEntry1002::Read(PacketStream& file, uint32_t& sum) {
    code = ReadCode(file, sum);
    text = ReadPacketString(file, sum);
    numberA = ReadNumber(file, sum);
    numberB = ReadNumber(file, sum);
}

void CPacketEntry1002::Write(PacketStream& file, uint32_t& sum) const {
    WriteCode(file, code, sum);
    WritePacketString(file, text, sum);
    WriteNumber(file, numberA, sum);
    WriteNumber(file, numberB, sum);
}

void CPacketSection1001::ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) {
    ReadPairs(file, sum);
    numberA = ReadNumber(file, sum);
    numberB = ReadNumber(file, sum);
    numberC = ReadNumber(file, sum);
    textD = ReadPacketString(file, sum);
    textE = ReadPacketString(file, sum);
    entries.Read(file, sum);
}

void CPacketSection1001::WriteBody(PacketStream& file, uint32_t& sum) const {
    WritePairs(file, sum);
    WriteNumber(file, numberA, sum);
    WriteNumber(file, numberB, sum);
    WriteNumber(file, numberC, sum);
    WritePacketString(file, textD, sum);
    WritePacketString(file, textE, sum);
    entries.Write(file, sum);
}

void CPacketStatus2001::ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) {
    textA = ReadPacketString(file, sum);
    numberB = ReadNumber(file, sum);
    textC = ReadPacketString(file, sum);
    textD = ReadPacketString(file, sum);
    numberE = ReadNumber(file, sum);
}

void CPacketStatus2001::WriteBody(PacketStream& file, uint32_t& sum) const {
    WritePacketString(file, textA, sum);
    WriteNumber(file, numberB, sum);
    WritePacketString(file, textC, sum);
    WritePacketString(file, textD, sum);
    WriteNumber(file, numberE, sum);
}

} // namespace pelreg
