#include "tools/datatools/palette.h"

#include <limits>
#include <sstream>

namespace tavik::datatools {

namespace {

constexpr int kFirstProgram = 10;
constexpr int kLastProgram = 245;
constexpr int kTransparent = 11;

// The static colours every 256-colour display of the time reserved at both ends.
constexpr uint8_t kSystemLow[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                       {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
constexpr uint8_t kSystemHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

Rgb6 from8(int r, int g, int b) {
    return {static_cast<uint8_t>(r >> 2), static_cast<uint8_t>(g >> 2), static_cast<uint8_t>(b >> 2)};
}

bool parseColour(const std::string& s, int& r, int& g, int& b) {
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    r = static_cast<int>(v >> 16);
    g = static_cast<int>(v >> 8 & 0xFF);
    b = static_cast<int>(v & 0xFF);
    return true;
}

bool parseIndex(const std::string& s, int& out) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out <= 255;
}

struct RemapRule {
    std::string kind; // "darken" or "grey"
    int percent = 50;
    bool given = false;
};

} // namespace

std::vector<uint8_t> Palette::toBytes() const {
    std::vector<uint8_t> out;
    out.reserve(1280);
    for (const auto& c : colours) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    out.insert(out.end(), remap1.begin(), remap1.end());
    out.insert(out.end(), remap2.begin(), remap2.end());
    return out;
}

std::optional<Palette> Palette::fromBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 768 || (bytes.size() > 768 && bytes.size() < 1024) || (bytes.size() > 1024 && bytes.size() < 1280)) {
        return std::nullopt;
    }
    Palette p;
    for (int i = 0; i < 256; ++i) {
        p.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(bytes[3 * i] & 63), static_cast<uint8_t>(bytes[3 * i + 1] & 63),
                                             static_cast<uint8_t>(bytes[3 * i + 2] & 63)};
    }
    p.remap1.fill(10);
    p.remap2.fill(15);
    if (bytes.size() >= 1024) std::copy(bytes.begin() + 768, bytes.begin() + 1024, p.remap1.begin());
    if (bytes.size() >= 1280) std::copy(bytes.begin() + 1024, bytes.begin() + 1280, p.remap2.begin());
    return p;
}

uint8_t Palette::nearestProgramColour(int r8, int g8, int b8) const {
    int best = kFirstProgram;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = kFirstProgram; i <= kLastProgram; ++i) {
        if (i == kTransparent || isCycledColour(i)) continue;
        const auto& c = colours[static_cast<size_t>(i)];
        const long dr = (c.r << 2) - r8, dg = (c.g << 2) - g8, db = (c.b << 2) - b8;
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

std::optional<Palette> buildPalette(const std::string& sourceName, const std::string& sourceText, Diagnostics& diag) {
    Palette p;
    std::array<bool, 256> given{};
    RemapRule rules[2];
    std::vector<Rgb6> cycled;
    std::istringstream in(sourceText);
    std::string line;
    int number = 0;
    auto set = [&](int index, Rgb6 c, int lineNumber) {
        if (given[static_cast<size_t>(index)]) diag.error(sourceName, lineNumber, "entry " + std::to_string(index) + " is given twice");
        given[static_cast<size_t>(index)] = true;
        p.colours[static_cast<size_t>(index)] = c;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        int index = 0;
        if (parseIndex(first, index)) {
            std::string colour;
            int r, g, b;
            if (!(words >> colour) || !parseColour(colour, r, g, b)) {
                diag.error(sourceName, number, "expected \"<index> #RRGGBB\"");
                continue;
            }
            set(index, from8(r, g, b), number);
        } else if (first == "cube") {
            int start = 0, steps = 0;
            if (!(words >> start >> steps) || steps < 2 || steps > 6 || start < 0 || start + steps * steps * steps > 256) {
                diag.error(sourceName, number, "expected \"cube <first> <steps 2-6>\" that fits in 256 entries");
                continue;
            }
            int index2 = start;
            for (int r = 0; r < steps; ++r)
                for (int g = 0; g < steps; ++g)
                    for (int b = 0; b < steps; ++b)
                        set(index2++, from8(255 * r / (steps - 1), 255 * g / (steps - 1), 255 * b / (steps - 1)), number);
        } else if (first == "ramp") {
            int a = 0, z = 0;
            std::string c1, c2;
            int r1, g1, b1, r2, g2, b2;
            if (!(words >> a >> z >> c1 >> c2) || a < 0 || z > 255 || z <= a || !parseColour(c1, r1, g1, b1) ||
                !parseColour(c2, r2, g2, b2)) {
                diag.error(sourceName, number, "expected \"ramp <first> <last> #RRGGBB #RRGGBB\"");
                continue;
            }
            for (int i = a; i <= z; ++i) {
                const int t = i - a, n = z - a;
                set(i, from8(r1 + (r2 - r1) * t / n, g1 + (g2 - g1) * t / n, b1 + (b2 - b1) * t / n), number);
            }
        } else if (first == "system") {
            for (int i = 0; i < 10; ++i) {
                set(i, from8(kSystemLow[i][0], kSystemLow[i][1], kSystemLow[i][2]), number);
                set(246 + i, from8(kSystemHigh[i][0], kSystemHigh[i][1], kSystemHigh[i][2]), number);
            }
        } else if (first == "cycle") {
            std::string colour;
            int r, g, b;
            cycled.clear();
            for (int k = kCycledFirst; k <= kCycledLast && words >> colour && parseColour(colour, r, g, b); ++k)
                cycled.push_back(from8(r, g, b));
            if (cycled.size() != static_cast<size_t>(kCycledLast - kCycledFirst + 1)) {
                diag.error(sourceName, number, "expected \"cycle #RRGGBB\" with five colours");
                cycled.clear();
            }
        } else if (first == "remap1" || first == "remap2") {
            RemapRule& rule = rules[first == "remap1" ? 0 : 1];
            if (!(words >> rule.kind >> rule.percent) || (rule.kind != "darken" && rule.kind != "grey") || rule.percent < 0 ||
                rule.percent > 100) {
                diag.error(sourceName, number, "expected \"" + first + " darken|grey <percent 0-100>\"");
                continue;
            }
            rule.given = true;
        } else {
            diag.error(sourceName, number, "unknown directive \"" + first + "\"");
        }
    }
    // The cycled run takes its entries whatever gave them before.
    for (size_t k = 0; k < cycled.size(); ++k) {
        const int index = kCycledFirst + static_cast<int>(k);
        given[static_cast<size_t>(index)] = true;
        p.colours[static_cast<size_t>(index)] = cycled[k];
    }
    for (int i = kFirstProgram; i <= kLastProgram; ++i) {
        if (!given[static_cast<size_t>(i)]) {
            diag.error(sourceName, 0, "program entry " + std::to_string(i) + " is not given");
            break;
        }
    }
    const auto& key = p.colours[kTransparent];
    if (given[kTransparent] && (key.r != 63 || key.g != 0 || key.b != 63)) {
        diag.error(sourceName, 0, "entry 11 is the transparent colour and must be #FF00FF");
    }
    for (int k = 0; k < 2; ++k) {
        if (!rules[k].given) diag.error(sourceName, 0, "remap" + std::to_string(k + 1) + " is not given");
    }
    if (diag.hasErrors()) return std::nullopt;

    for (int t = 0; t < 2; ++t) {
        auto& table = t == 0 ? p.remap1 : p.remap2;
        for (int i = 0; i < 256; ++i) {
            if (i == kTransparent) {
                table[static_cast<size_t>(i)] = kTransparent;
                continue;
            }
            const auto& c = p.colours[static_cast<size_t>(i)];
            int r = c.r << 2, g = c.g << 2, b = c.b << 2;
            if (rules[t].kind == "grey") r = g = b = (r + g + b) / 3;
            r = r * rules[t].percent / 100;
            g = g * rules[t].percent / 100;
            b = b * rules[t].percent / 100;
            table[static_cast<size_t>(i)] = p.nearestProgramColour(r, g, b);
        }
    }
    return p;
}

} // namespace tavik::datatools
