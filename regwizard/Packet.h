#pragma once
// The registration packet: nested typed records, each with a 16-byte header (version, type, length,
// checksum of its own field bytes). The wizard writes a request folder holding one section and reads
// the answer folder back from the same file.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelreg {

class PacketError : public std::runtime_error {
public:
    enum class Kind { EndOfFile, InvalidFile, TooComplex };
    PacketError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

// A seekable byte file in memory; packet files are small and read and written whole.
class PacketStream {
public:
    PacketStream() = default;
    explicit PacketStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

    size_t Read(void* buffer, size_t size);
    void Write(const void* buffer, size_t size);
    uint64_t Tell() const { return position_; }
    void Seek(uint64_t position) { position_ = position; }
    uint64_t Size() const { return data_.size(); }
    uint64_t Remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
    uint64_t position_ = 0;
};

// Bounds of one read: nesting depth and records (known or skipped) in all.
struct PacketReadLimits {
    static constexpr unsigned kMaxDepth = 16;
    static constexpr unsigned kMaxRecords = 4096;
    unsigned depth = 0;
    unsigned records = 0;
};

class CPacketRecord {
public:
    static constexpr uint32_t kHeaderSize = 16;

    virtual ~CPacketRecord() = default;
    virtual void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) = 0;
    virtual void WriteBody(PacketStream& file, uint32_t& sum) const = 0;
    virtual uint32_t GetRecordVersion() const = 0;
    virtual uint32_t GetRecordType() const = 0;

    void Write(PacketStream& file);
    // Reads a record of this class at the current position, replacing the contents; throws PacketError.
    void Read(PacketStream& file);
    void Read(PacketStream& file, PacketReadLimits& limits);

    uint32_t version = 0;
    uint32_t type = 0;
    uint32_t length = 0;
    uint32_t checksum = 0;
};

// The record at the current position whatever its type; null for a type the reader does not know
// (skipped by its length). Throws PacketError.
std::unique_ptr<CPacketRecord> ReadPacketRecord(PacketStream& file);
std::unique_ptr<CPacketRecord> ReadPacketRecord(PacketStream& file, PacketReadLimits& limits);

// Field codecs: each byte goes through the running sum.
void AddToChecksum(uint32_t& sum, const void* bytes, size_t size);
void ReadExact(PacketStream& file, void* buffer, size_t size, uint32_t& sum);
uint32_t ReadNumber(PacketStream& file, uint32_t& sum);
uint16_t ReadCode(PacketStream& file, uint32_t& sum);
std::string ReadPacketString(PacketStream& file, uint32_t& sum);
void WriteNumber(PacketStream& file, uint32_t value, uint32_t& sum);
void WriteCode(PacketStream& file, uint16_t value, uint32_t& sum);
void WritePacketString(PacketStream& file, const std::string& text, uint32_t& sum);

class CPacketFolder : public CPacketRecord {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) override;
    void WriteBody(PacketStream& file, uint32_t& sum) const override;
    uint32_t GetRecordVersion() const override { return 1; }
    uint32_t GetRecordType() const override { return 1; }

    void AddChild(std::unique_ptr<CPacketRecord> child);
    CPacketRecord* GetChild(size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    size_t GetChildCount() const { return children.size(); }
    void DeleteChildren() { children.clear(); }

    std::string name;
    std::vector<std::unique_ptr<CPacketRecord>> children;
};

class CPacketSection : public CPacketRecord {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) override;
    void WriteBody(PacketStream& file, uint32_t& sum) const override;
    uint32_t GetRecordVersion() const override { return 1; }
    uint32_t GetRecordType() const override { return 1000; }

    void AddPair(const std::string& key, const std::string& value);
    bool GetPair(size_t index, std::string& key, std::string& value) const;
    size_t GetPairCount() const { return keys.size(); }
    void Clear();

    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> values;

protected:
    void ReadPairs(PacketStream& file, uint32_t& sum);
    void WritePairs(PacketStream& file, uint32_t& sum) const;
};

class CPacketStatus : public CPacketRecord {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) override;
    void WriteBody(PacketStream& file, uint32_t& sum) const override;
    uint32_t GetRecordVersion() const override { return 1; }
    uint32_t GetRecordType() const override { return 2000; }

    std::string textA;
    uint32_t number = 0;
    std::string textB;
};

struct CPacketEntry1001 {
    void Read(PacketStream& file, uint32_t& sum);
    void Write(PacketStream& file, uint32_t& sum) const;
    std::string name;
    uint32_t numberA = 0;
    uint32_t numberB = 0;
    std::vector<std::string> values;
};

struct CPacketEntry1002 {
    void Read(PacketStream& file, uint32_t& sum);
    void Write(PacketStream& file, uint32_t& sum) const;
    uint16_t code = 0;
    std::string text;
    uint32_t numberA = 0;
    uint32_t numberB = 0;
};

struct CPacketEntry1003 : CPacketEntry1002 {};

// An owned list of entries: count, then the entries.
template <typename Entry>
class CPacketEntryList {
public:
    void Read(PacketStream& file, uint32_t& sum) {
        Clear();
        const uint32_t count = ReadNumber(file, sum);
        for (uint32_t i = 0; i < count; ++i) {
            Entry entry;
            entry.Read(file, sum);
            entries_.push_back(std::move(entry));
        }
    }
    void Write(PacketStream& file, uint32_t& sum) const {
        WriteNumber(file, static_cast<uint32_t>(entries_.size()), sum);
        for (const Entry& entry : entries_)
            entry.Write(file, sum);
    }
    void Clear() { entries_.clear(); }
    void RemoveRange(size_t first, size_t count) {
        if (first >= entries_.size())
            return;
        const size_t last = count > entries_.size() - first ? entries_.size() : first + count;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.begin() + static_cast<std::ptrdiff_t>(last));
    }
    void Add(Entry entry) { entries_.push_back(std::move(entry)); }
    size_t Count() const { return entries_.size(); }
    const Entry& At(size_t index) const { return entries_.at(index); }

private:
    std::vector<Entry> entries_;
};

class CPacketSection1001 : public CPacketSection {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) override;
    void WriteBody(PacketStream& file, uint32_t& sum) const override;
    uint32_t GetRecordType() const override { return 1001; }

    uint32_t numberA = 0, numberB = 0, numberC = 0;
    std::string textD, textE;
    CPacketEntryList<CPacketEntry1001> entries;
};

template <typename Entry, uint32_t Type, uint32_t Version>
class CPacketSectionCoded : public CPacketSection {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) override {
        ReadPairs(file, sum);
        numberA = ReadNumber(file, sum);
        numberB = ReadNumber(file, sum);
        numberC = ReadNumber(file, sum);
        textD = ReadPacketString(file, sum);
        numberE = ReadNumber(file, sum);
        entries.Read(file, sum);
    }
    void WriteBody(PacketStream& file, uint32_t& sum) const override {
        WritePairs(file, sum);
        WriteNumber(file, numberA, sum);
        WriteNumber(file, numberB, sum);
        WriteNumber(file, numberC, sum);
        WritePacketString(file, textD, sum);
        WriteNumber(file, numberE, sum);
        entries.Write(file, sum);
    }
    uint32_t GetRecordVersion() const override { return Version; }
    uint32_t GetRecordType() const override { return Type; }

    uint32_t numberA = 0, numberB = 0, numberC = 0;
    std::string textD;
    uint32_t numberE = 0;
    CPacketEntryList<Entry> entries;
};
using CPacketSection1002 = CPacketSectionCoded<CPacketEntry1002, 1002, 2>;
using CPacketSection1003 = CPacketSectionCoded<CPacketEntry1003, 1003, 1>;

class CPacketStatus2001 : public CPacketRecord {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits& limits) override;
    void WriteBody(PacketStream& file, uint32_t& sum) const override;
    uint32_t GetRecordVersion() const override { return 1; }
    uint32_t GetRecordType() const override { return 2001; }

    std::string textA;
    uint32_t numberB = 0;
    std::string textC, textD;
    uint32_t numberE = 0;
};

template <uint32_t Type>
class CPacketStatusCoded : public CPacketRecord {
public:
    void ReadBody(PacketStream& file, uint32_t& sum, PacketReadLimits&) override {
        textA = ReadPacketString(file, sum);
        numberB = ReadNumber(file, sum);
        textC = ReadPacketString(file, sum);
        numberD = ReadNumber(file, sum);
    }
    void WriteBody(PacketStream& file, uint32_t& sum) const override {
        WritePacketString(file, textA, sum);
        WriteNumber(file, numberB, sum);
        WritePacketString(file, textC, sum);
        WriteNumber(file, numberD, sum);
    }
    uint32_t GetRecordVersion() const override { return 1; }
    uint32_t GetRecordType() const override { return Type; }

    std::string textA;
    uint32_t numberB = 0;
    std::string textC;
    uint32_t numberD = 0;
};
using CPacketStatus2002 = CPacketStatusCoded<2002>;
using CPacketStatus2003 = CPacketStatusCoded<2003>;

} // namespace pelreg
