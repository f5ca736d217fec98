/*
 * Builds a complete FLC film in memory from pictures made of palette indexes. writeFlc picks the
 * chunk types for each picture, the encode functions produce the larger chunk bodies, flcChunk and
 * flcFrame put sized headers before them, and flcHeader goes in front once the frame sizes are
 * known. Later frames may hold only the changes from the picture before, so they work only in
 * their stored order.
 */
#include "engine/media/xcFlcWriter.h"

#include "engine/core/xByteOrder.h"
#include "engine/media/xcFlcDecoder.h"

#include <cstring>

namespace vorn::media {

namespace {

void put8(std::string& s, uint32_t v) { s.push_back(static_cast<char>(v & 0xFF)); }
void set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

} // namespace

std::string flcChunk(uint16_t type, const std::string& body) {
    std::string out;
    // The stored size counts the chunk's own 6 header bytes, so a 10-byte body gives 16.
    // FlcDecoder takes them off again and gives up on the frame at anything below 6.
    appendLe32(out, static_cast<uint32_t>(body.size() + 6));
    appendLe16(out, type);
    out += body;
    return out;
}

std::string flcFrame(const std::vector<std::string>& chunks) {
    std::string body;
    for (const std::string& c : chunks) body += c;
    std::string out;
    appendLe32(out, static_cast<uint32_t>(body.size() + kFlcFrameHeaderSize));
    appendLe16(out, kFlcFrameType);
    appendLe16(out, static_cast<uint32_t>(chunks.size()));
    // Size, type and chunk count make 8 bytes; eight zeros fill the header up to
    // kFlcFrameHeaderSize.
    out.append(8, '\0');
    return out + body;
}

std::string flcHeader(uint32_t fileSize, uint16_t magic, uint16_t frames, int32_t width, int32_t height,
                      uint32_t speedMs, uint32_t frame1, uint32_t frame2) {
    std::string h(kFlcHeaderSize, '\0');
    set32(h, 0, fileSize);
    h[4] = static_cast<char>(magic & 0xFF);
    h[5] = static_cast<char>(magic >> 8);
    h[6] = static_cast<char>(frames & 0xFF);
    h[7] = static_cast<char>(frames >> 8);
    h[8] = static_cast<char>(width & 0xFF);
    h[9] = static_cast<char>((width >> 8) & 0xFF);
    h[10] = static_cast<char>(height & 0xFF);
    h[11] = static_cast<char>((height >> 8) & 0xFF);
    h[12] = 8;  // bits per pixel
    h[14] = 3;  // flags: written completely
    set32(h, 16, speedMs);
    h[22] = 1;  // aspect x
    h[24] = 1;  // aspect y
    set32(h, 80, frame1);
    set32(h, 84, frame2);
    return h;
}

std::string encodeColours(const std::array<FlcColour, 256>& palette) {
    std::string out;
    appendLe16(out, 1);
    put8(out, 0);  // skip
    put8(out, 0);  // 0 = all 256
    for (const FlcColour& c : palette) {
        put8(out, c.red);
        put8(out, c.green);
        put8(out, c.blue);
    }
    return out;
}

std::string encodeByteRun(const uint8_t* pixels, int32_t width, int32_t height) {
    std::string out;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * width;
        put8(out, 0);  // packet count: readers go by the width
        int32_t x = 0;
        // A row 5 5 5 7 8 is written as 03 05 for the run and FE 07 08 for two literals. A literal
        // stretch stops before two equal pixels so that they can start a run. Runs end at 127 and
        // literals at 128, the limits of a signed byte.
        while (x < width) {
            int32_t run = 1;
            while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                put8(out, static_cast<uint32_t>(run));
                put8(out, row[x]);
                x += run;
                continue;
            }
            int32_t literal = 1;
            while (x + literal < width && literal < 128 &&
                   !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
                ++literal;
            put8(out, static_cast<uint32_t>(static_cast<uint8_t>(-literal)));
            out.append(reinterpret_cast<const char*>(row + x), static_cast<size_t>(literal));
            x += literal;
        }
    }
    return out;
}

std::string encodeDelta(const uint8_t* previous, const uint8_t* pixels, int32_t width, int32_t height) {
    std::string lines;
    uint32_t lineCount = 0;
    int32_t skipped = 0;
    const int32_t pairs = width / 2;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* was = previous + static_cast<size_t>(y) * width;
        const uint8_t* now = pixels + static_cast<size_t>(y) * width;
        const bool oddChanged = (width & 1) != 0 && was[width - 1] != now[width - 1];
        // An unchanged line is only counted. The count goes out before the next changed line,
        // three lines as 0x10000 - 3 = 0xFFFD; unchanged lines at the bottom are not written,
        // since the decoder keeps what no packet touches.
        if (std::memcmp(was, now, static_cast<size_t>(pairs) * 2) == 0 && !oddChanged) {
            ++skipped;
            continue;
        }
        std::string line;
        if (skipped > 0) {
            appendLe16(line, 0x10000u - static_cast<uint32_t>(skipped));
            skipped = 0;
        }
        // Packets work in pairs of pixels, so the last pixel of an odd width travels in this word
        // instead, marked by 0x8000.
        if (oddChanged) appendLe16(line, 0x8000u | now[width - 1]);
        std::string packets;
        uint32_t packetCount = 0;
        int32_t p = 0;
        int32_t column = 0;  // in pixels, where the last packet left off
        while (p < pairs) {
            if (was[2 * p] == now[2 * p] && was[2 * p + 1] == now[2 * p + 1]) {
                ++p;
                continue;
            }
            int32_t skip = 2 * p - column;
            // The skip is a single byte: a gap of 600 pixels takes two empty packets of 255 and
            // leaves 90 for the real one.
            while (skip > 255) {  // a long gap: empty packets carry the skip
                put8(packets, 255);
                put8(packets, 0);
                ++packetCount;
                skip -= 255;
                column += 255;
            }
            int32_t run = 1;
            // Only new pixels are compared, so a run may take in unchanged pairs; they are
            // repainted with the value they already have.
            while (p + run < pairs && run < 128 && now[2 * (p + run)] == now[2 * p] &&
                   now[2 * (p + run) + 1] == now[2 * p + 1])
                ++run;
            put8(packets, static_cast<uint32_t>(skip));
            // Three equal pairs cost 4 bytes as a repeat, skip included, against 8 as literals.
            // The pair at p is known to differ, so the literal branch takes at least one pair and
            // p moves on.
            if (run >= 3) {
                put8(packets, static_cast<uint32_t>(static_cast<uint8_t>(-run)));
                put8(packets, now[2 * p]);
                put8(packets, now[2 * p + 1]);
            } else {
                run = 0;
                while (p + run < pairs && run < 127 &&
                       (was[2 * (p + run)] != now[2 * (p + run)] || was[2 * (p + run) + 1] != now[2 * (p + run) + 1]))
                    ++run;
                put8(packets, static_cast<uint32_t>(run));
                packets.append(reinterpret_cast<const char*>(now + 2 * p), static_cast<size_t>(run) * 2);
            }
            ++packetCount;
            p += run;
            column = 2 * p;
        }
        appendLe16(line, packetCount);
        lines += line + packets;
        ++lineCount;
    }
    std::string out;
    // Skipped lines are left out of the count, which matches the decoder's loop. Two equal
    // pictures give a zero count and nothing else.
    appendLe16(out, lineCount);
    return out + lines;
}

std::string writeFlc(const FlcFilm& film) {
    const size_t pixels = static_cast<size_t>(film.width) * film.height;
    // An empty string tells the caller that the film cannot be written. 65535 is the most the
    // header's 16-bit frame count can hold.
    if (film.frames.empty() || film.frames.size() > 65535 || film.width < 1 || film.height < 1 ||
        film.width > kFlcMaxSide || film.height > kFlcMaxSide)
        return {};
    for (const auto& f : film.frames)
        if (f.size() != pixels) return {};
    auto frameFrom = [&](const std::vector<uint8_t>* previous, const std::vector<uint8_t>& now) {
        // The first frame has no picture to build on, so it holds every pixel and the palette,
        // which FlcDecoder accepts from this frame alone.
        if (previous == nullptr)
            return flcFrame({flcChunk(4, encodeColours(film.palette)), flcChunk(15, encodeByteRun(now.data(), film.width, film.height))});
        bool black = true;
        for (uint8_t v : now) black = black && v == 0;
        // A black chunk carries no colour index, so an all-zero picture qualifies only when
        // palette entry 0 is black too.
        if (black && film.palette[0].red == 0 && film.palette[0].green == 0 && film.palette[0].blue == 0)
            return flcFrame({flcChunk(13, {})});
        std::string delta = encodeDelta(previous->data(), now.data(), film.width, film.height);
        // A plain copy takes width * height bytes, 64000 for 320x200, and replaces a delta that
        // has grown past that.
        if (delta.size() > pixels) return flcFrame({flcChunk(16, std::string(now.begin(), now.end()))});
        return flcFrame({flcChunk(7, delta)});
    };
    std::vector<std::string> frames;
    frames.push_back(frameFrom(nullptr, film.frames[0]));
    for (size_t i = 1; i < film.frames.size(); ++i) frames.push_back(frameFrom(&film.frames[i - 1], film.frames[i]));
    // The ring frame: from the last frame back to the first, for players that loop.
    frames.push_back(frameFrom(&film.frames.back(), film.frames[0]));
    uint32_t size = kFlcHeaderSize;
    for (const auto& f : frames) size += static_cast<uint32_t>(f.size());
    // The frame count leaves out the ring frame, though the file size includes it. With a first
    // frame of 1000 bytes, frame 2 is at 128 + 1000 = 1128, where a looping player goes on after
    // the ring frame has brought back picture 1.
    std::string out = flcHeader(size, kFlcMagic, static_cast<uint16_t>(film.frames.size()), film.width, film.height,
                                film.speedMs, kFlcHeaderSize, kFlcHeaderSize + static_cast<uint32_t>(frames[0].size()));
    for (const auto& f : frames) out += f;
    return out;
}

} // namespace vorn::media
