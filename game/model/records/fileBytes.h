#pragma once
// Bounded reading and writing of the game's binary files. Map, scenario, save and turn files
// are outside input: every read is checked against what is left, and the first short read
// fails the whole load with a message naming the file and what was missing. Files are read
// whole into memory first (they are at most a few hundred kilobytes), so a loader never
// sees a half-open file and tests and fuzzers can hand the bytes in directly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tavik {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

    size_t position() const { return pos_; }
    size_t left() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }

    // Copies n bytes; false (and nothing copied, position unchanged) when fewer are left.
    bool read(void* out, size_t n) {
        if (n > left()) return false;
        if (n > 0) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    template <typename Record>
    bool readRecord(Record& out) {
        return read(&out, sizeof(Record));
    }
    bool readWord(int16_t& out) {
        uint8_t b[2];
        if (!read(b, 2)) return false;
        out = static_cast<int16_t>(b[0] | (b[1] << 8));
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    void write(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    template <typename Record>
    void writeRecord(const Record& r) {
        write(&r, sizeof(Record));
    }
    void writeWord(int value) {
        const uint8_t b[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
        write(b, 2);
    }

    std::vector<uint8_t> bytes;
};

// Where game files come from and go to. The program uses the engine's files (through the
// path resolver, so the user folder overlays the data folder); tests and fuzzers use memory.
class GameFileStore {
public:
    virtual ~GameFileStore() = default;
    enum class ReadResult { ok, missing, tooLarge };
    // Reads the whole file `name` (the game's own form, "armydata\\tavik.dat"), at most
    // maxBytes. A larger file is refused rather than cut.
    virtual ReadResult read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) = 0;
    // Replaces the file with `bytes` whole; false when it could not be written completely, and
    // then the file is as it was before.
    virtual bool write(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
    // Names (without folder) of the entries in `folder` whose names end in `extension` (any
    // case): files, and links also when they point nowhere (a name that takes a slot).
    virtual std::vector<std::string> list(const std::string& folder, const std::string& extension) = 0;
    // False when `name` is there but is no plain file of its folder: a symbolic link (whose
    // bytes come from wherever it points), a device, a pipe or a folder. A missing name is
    // plain: reading it says that it is missing.
    virtual bool plainFile(const std::string& name) {
        (void)name;
        return true;
    }
};

// The engine's files.
class EngineFileStore : public GameFileStore {
public:
    ReadResult read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) override;
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
    std::vector<std::string> list(const std::string& folder, const std::string& extension) override;
    bool plainFile(const std::string& name) override;
};

// Files kept in memory, names compared without case and with '/' and '\\' alike.
class MemoryFileStore : public GameFileStore {
public:
    ReadResult read(const std::string& name, size_t maxBytes, std::vector<uint8_t>& out) override;
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
    std::vector<std::string> list(const std::string& folder, const std::string& extension) override;

    void put(const std::string& name, std::vector<uint8_t> bytes) { files[key(name)] = std::move(bytes); }
    void remove(const std::string& name) { files.erase(key(name)); }
    const std::vector<uint8_t>* find(const std::string& name) const {
        auto it = files.find(key(name));
        return it == files.end() ? nullptr : &it->second;
    }
    static std::string key(const std::string& name);

    std::map<std::string, std::vector<uint8_t>> files;
};

// `s` with its ASCII letters in lower case (file names are compared without case).
std::string lowerAscii(std::string s);

// The program's store (the engine's files unless a test installed another).
GameFileStore& gameFileStore();
void setGameFileStore(GameFileStore* store);

} // namespace tavik
