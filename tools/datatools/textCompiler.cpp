#include "tools/datatools/textCompiler.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "game/screens/common/resourceIds.h"

namespace tavik::datatools {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxTextNumber = 9999;
constexpr size_t kMaxTextLength = 79;

struct Text {
    std::string file;
    int line = 0;
    std::vector<std::string> variants;
};

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

bool parseNumber(const std::string& s, int max, int& out) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out <= max;
}

} // namespace

std::vector<SourceText> readTextSources(const std::vector<fs::path>& paths, Diagnostics& diag) {
    return readSourceFiles(paths, ".txt", diag);
}

std::optional<std::vector<uint8_t>> compileTexts(const std::vector<SourceText>& sources, Diagnostics& diag,
                                                 const TextCompileOptions& options) {
    std::map<int, Text> texts;
    for (const auto& source : sources) {
        std::istringstream in(source.text);
        std::string line;
        int number = 0;
        Text* current = nullptr;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '[') {
                current = nullptr;
                const auto close = line.find(']');
                int n = 0;
                if (close == std::string::npos || !parseNumber(line.substr(1, close - 1), kMaxTextNumber, n)) {
                    diag.error(source.name, number, "a text starts with [number], 0 to " + std::to_string(kMaxTextNumber));
                    continue;
                }
                const auto [it, fresh] = texts.emplace(n, Text{source.name, number, {}});
                if (!fresh) {
                    diag.error(source.name, number,
                               "text " + std::to_string(n) + " is already defined at " + it->second.file + ":" + std::to_string(it->second.line));
                    continue;
                }
                current = &it->second;
                continue;
            }
            const auto equals = line.find('=');
            int variant = 0;
            if (equals == std::string::npos || !parseNumber(line.substr(0, equals), 32767, variant)) {
                diag.error(source.name, number, "expected \"variant=text\", \"[number]\" or a # comment");
                continue;
            }
            if (current == nullptr) {
                diag.error(source.name, number, "a variant needs a [number] line above it");
                continue;
            }
            if (variant != static_cast<int>(current->variants.size())) {
                diag.error(source.name, number,
                           "variant " + std::to_string(variant) + " where " + std::to_string(current->variants.size()) + " comes next");
                continue;
            }
            const std::string text = line.substr(equals + 1);
            if (text.size() > kMaxTextLength) {
                diag.error(source.name, number,
                           "text of " + std::to_string(text.size()) + " bytes; the engine answers at most " + std::to_string(kMaxTextLength));
                continue;
            }
            if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; })) {
                diag.error(source.name, number, "control character in the text");
                continue;
            }
            current->variants.push_back(text);
        }
    }
    for (const auto& [n, text] : texts) {
        if (text.variants.empty()) diag.error(text.file, text.line, "text " + std::to_string(n) + " has no variant");
    }
    if (options.checkRequiredIds) {
        for (const auto& entry : ids::kResourceIdTable) {
            if (entry.kind == ids::IdKind::Text && entry.required && !texts.count(entry.value)) {
                diag.error("game/screens/common/resourceIds.h", 0,
                           std::string("the game uses text ") + entry.name + " (" + std::to_string(entry.value) + "), which the data does not define");
            }
        }
    }
    if (diag.hasErrors()) return std::nullopt;

    // Layout: the offset table, then every entry (variant count, padding, string offsets), then
    // the strings, all offsets counted from the start of the blob.
    const int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::vector<std::vector<std::string>> all(static_cast<size_t>(count), std::vector<std::string>{std::string()});
    for (const auto& [n, text] : texts) all[static_cast<size_t>(n)] = text.variants;
    size_t entriesSize = 0;
    for (const auto& v : all) entriesSize += 4 + 4 * v.size();
    std::vector<uint8_t> blob(4 * static_cast<size_t>(count) + entriesSize, 0);
    size_t entry = 4 * static_cast<size_t>(count);
    for (int n = 0; n < count; ++n) {
        const auto& variants = all[static_cast<size_t>(n)];
        put32(blob, 4 * static_cast<size_t>(n), static_cast<uint32_t>(entry));
        blob[entry] = static_cast<uint8_t>(variants.size());
        blob[entry + 1] = static_cast<uint8_t>(variants.size() >> 8);
        for (size_t v = 0; v < variants.size(); ++v) {
            put32(blob, entry + 4 + 4 * v, static_cast<uint32_t>(blob.size()));
            blob.insert(blob.end(), variants[v].begin(), variants[v].end());
            blob.push_back(0);
        }
        entry += 4 + 4 * variants.size();
    }
    std::vector<uint8_t> out(4, 0);
    put32(out, 0, static_cast<uint32_t>(blob.size()));
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

std::optional<std::string> dumpTexts(const std::vector<uint8_t>& bytes, Diagnostics& diag) {
    if (bytes.size() < 4) {
        diag.error("offset 0", 0, "no size word");
        return std::nullopt;
    }
    const uint32_t size = get32(bytes, 0);
    if (size != bytes.size() - 4) {
        diag.error("offset 0", 0, "size word " + std::to_string(size) + " but " + std::to_string(bytes.size() - 4) + " bytes follow");
        return std::nullopt;
    }
    const std::vector<uint8_t> blob(bytes.begin() + 4, bytes.end());
    // The same rule as the engine: the offset table ends at the first text entry.
    uint32_t count = 0;
    uint32_t tableEnd = size;
    while (4 * (static_cast<uint64_t>(count) + 1) <= tableEnd) {
        const uint32_t entry = get32(blob, 4 * count);
        if (entry < 4 * (count + 1)) break;
        tableEnd = std::min(tableEnd, entry);
        ++count;
    }
    std::string out = "# Text table dumped by tavik-textcomp --dump.\n";
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t entry = get32(blob, 4 * n);
        if (static_cast<uint64_t>(entry) + 4 > size) {
            diag.error("text " + std::to_string(n), 0, "entry lies outside the table");
            return std::nullopt;
        }
        const auto variants = static_cast<int16_t>(blob[entry] | blob[entry + 1] << 8);
        if (variants < 1 || static_cast<uint64_t>(entry) + 4 + 4 * static_cast<uint64_t>(variants) > size) {
            diag.error("text " + std::to_string(n), 0, "bad variant count " + std::to_string(variants));
            return std::nullopt;
        }
        out += "[" + std::to_string(n) + "]\n";
        for (int v = 0; v < variants; ++v) {
            const uint32_t at = get32(blob, entry + 4 + 4 * static_cast<uint32_t>(v));
            if (at >= size) {
                diag.error("text " + std::to_string(n), 0, "variant " + std::to_string(v) + " lies outside the table");
                return std::nullopt;
            }
            std::string text;
            for (uint32_t k = at; k < size && blob[k] != 0; ++k) text += static_cast<char>(blob[k]);
            out += std::to_string(v) + "=" + text + "\n";
        }
    }
    return out;
}

} // namespace tavik::datatools
