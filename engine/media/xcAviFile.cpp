/*
 * Reads and writes AVI films as nested RIFF chunks. parseAvi checks the outer header and lets a
 * Walker descend through the lists; this fills an AviInfo with the picture and sound formats, the
 * palette and the file positions of the data chunks, without reading any frame. decodeAviFrame
 * later turns one frame's bytes into pixels with the help of that AviInfo. writeAvi builds a whole
 * film in memory, in the layout the Walker expects.
 */
#include "engine/media/xcAviFile.h"

#include "engine/core/xByteOrder.h"

#include <algorithm>
#include <cstring>

namespace vorn::media {

namespace {

// p must have four readable bytes; the zero that ends fourcc is not compared.
bool is(const uint8_t* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

constexpr int32_t kMaxSide = 4096;

// Holds references, so the reader, info and error text must outlive it. The stream numbers start
// at -1, which no data tag can match, so data met before its stream's format is skipped.
struct Walker {
    const AviReadAtFn& readAt;
    AviInfo& info;
    std::string& error;
    int stream = -1;          // the stream whose strl is being read
    int videoStream = -1;
    int soundStream = -1;
    std::string streamType;   // of the current strl

    // Returns false so that a check can leave in one statement; walk hands that false up through
    // the levels, which keeps the first reason.
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // Walks the chunks of [from, to); lists are entered.
    bool walk(uint64_t from, uint64_t to, int depth) {
        // The file's body is depth 0, the contents of hdrl 1 and those of strl 2; the limit bounds
        // the recursion a file can cause.
        if (depth > 4) return fail("lists nested too deep");
        uint64_t at = from;
        // Fewer than 8 bytes cannot hold a chunk header and are ignored. The sums are 64-bit, so a
        // size near 4 GB cannot wrap round and pass the check against the end.
        while (at + 8 <= to) {
            uint8_t head[12];
            if (!readAt(static_cast<uint32_t>(at), head, 8)) return fail("chunk header unreadable");
            const uint32_t size = readLe32(head + 4);
            const uint64_t body = at + 8;
            if (body + size > to) return fail("chunk runs past its list");
            if (is(head, "LIST") || is(head, "RIFF")) {
                // The type is counted in the list's size, so a size under 4 would make the inner
                // range start after its end.
                if (size < 4 || !readAt(static_cast<uint32_t>(body), head + 8, 4)) return fail("list unreadable");
                if (is(head + 8, "strl")) {
                    // Streams are numbered from 0 in the order of their strl lists, and data tags
                    // carry that number. Clearing the type keeps a strl without a strh from
                    // passing as the previous stream's kind.
                    ++stream;
                    streamType.clear();
                }
                if (!walk(body + 4, body + size, depth + 1)) return false;
            } else if (!chunk(head, body, size)) {
                return false;
            }
            // Chunks are padded to even length: after a size of 5 the next header is at body + 6.
            at = body + size + (size & 1u);
        }
        return true;
    }

    // Takes what AviInfo needs from one plain chunk; unknown kinds return true and are passed
    // over. Order matters: strh must name the type before strf, and strf must come before the
    // stream's data.
    bool chunk(const uint8_t* head, uint64_t body, uint32_t size) {
        const auto offset = static_cast<uint32_t>(body);
        if (is(head, "avih")) {
            uint8_t h[56];
            if (size < 56 || !readAt(offset, h, 56)) return fail("main header unreadable");
            info.microSecPerFrame = readLe32(h);
        } else if (is(head, "strh")) {
            // Only the type is kept; the frame time comes from avih, not from the stream's own
            // rate.
            uint8_t h[8];
            if (size < 8 || !readAt(offset, h, 8)) return fail("stream header unreadable");
            streamType.assign(reinterpret_cast<const char*>(h), 4);
        } else if (is(head, "strf")) {
            if (streamType == "vids") {
                if (videoStream >= 0) return fail("more than one video stream");
                uint8_t b[40];
                if (size < 40 || !readAt(offset, b, 40)) return fail("video format unreadable");
                const auto width = static_cast<int32_t>(readLe32(b + 4));
                const auto height = static_cast<int32_t>(readLe32(b + 8));
                const uint16_t bits = readLe16(b + 14);
                const uint32_t compression = readLe32(b + 16);
                uint32_t colours = readLe32(b + 32);
                if (bits != 8) return fail("only 8-bit video is played");
                if (compression != 0 && compression != 1) return fail("only uncompressed or RLE8 video is played");
                // A negative height means rows stored top first. Bounding it on both sides keeps
                // the negation below from overflowing, even for the smallest int32.
                if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
                    return fail("video size out of range");
                // A count of 0 stands for all 256 colours.
                if (colours == 0 || colours > 256) colours = 256;
                const uint32_t headerSize = readLe32(b);
                // headerSize is compared with size first, so that the unsigned subtraction cannot
                // wrap. A 40-byte header with 256 colours needs at least 40 + 1024 = 1064 bytes.
                if (headerSize < 40 || headerSize > size || size - headerSize < colours * 4) return fail("video palette missing");
                std::vector<uint8_t> quads(colours * 4);
                if (!readAt(offset + headerSize, quads.data(), static_cast<uint32_t>(quads.size())))
                    return fail("video palette unreadable");
                // Each entry is stored as blue, green, red and an unused byte. Entries past the
                // count stay black from the reset in parseAvi.
                for (uint32_t i = 0; i < colours; ++i)
                    info.palette[i] = {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]};
                info.width = width;
                info.height = height < 0 ? -height : height;
                info.bottomUp = height > 0;
                info.rle = compression == 1;
                videoStream = stream;
            } else if (streamType == "auds") {
                if (soundStream >= 0) return fail("more than one sound stream");
                uint8_t w[16];
                if (size < 16 || !readAt(offset, w, 16)) return fail("sound format unreadable");
                if (readLe16(w) != 1) return fail("only PCM sound is played");
                info.soundFormat.channels = readLe16(w + 2);
                info.soundFormat.rate = readLe32(w + 4);
                info.soundFormat.bitsPerSample = readLe16(w + 14);
                // The stored block size must agree with the other fields: 16-bit stereo gives 2 *
                // 2 = 4.
                if (!info.soundFormat.valid() || readLe16(w + 12) != info.soundFormat.blockAlign())
                    return fail("unsupported PCM sound");
                info.hasSound = true;
                soundStream = stream;
            } else {
                return fail("a stream that is neither video nor sound");
            }
        } else if (head[0] >= '0' && head[0] <= '9' && head[1] >= '0' && head[1] <= '9') {
            const int number = (head[0] - '0') * 10 + (head[1] - '0');
            if (number == videoStream && (std::memcmp(head + 2, "dc", 2) == 0 || std::memcmp(head + 2, "db", 2) == 0))
                info.frames.push_back({offset, size});
            else if (number == soundStream && std::memcmp(head + 2, "wb", 2) == 0)
                info.sound.push_back({offset, size});
        }
        return true;
    }
};

} // namespace

// On false, error holds the reason and info may be partly filled, so it must not be used.
bool parseAvi(const AviReadAtFn& readAt, uint32_t fileSize, AviInfo& info, std::string& error) {
    info = AviInfo{};
    uint8_t head[12];
    if (fileSize < 12 || !readAt(0, head, 12) || !is(head, "RIFF") || !is(head + 8, "AVI ")) {
        error = "not an AVI file";
        return false;
    }
    // The RIFF size leaves out its own 8-byte header. The smaller of the claimed and the real end
    // is taken, so the walk asks for nothing past the file.
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(readLe32(head + 4)) + 8, fileSize);
    Walker walker{readAt, info, error};
    if (!walker.walk(12, end, 0)) return false;
    if (walker.videoStream < 0) {
        error = "no video stream";
        return false;
    }
    if (info.frames.empty()) {
        error = "no frames";
        return false;
    }
    // A frame time of 0 or above 10 seconds is replaced by a tenth of a second.
    if (info.microSecPerFrame == 0 || info.microSecPerFrame > 10000000) info.microSecPerFrame = 100000;
    return true;
}

// Data that ends early ends the decoding without an error; pixels it does not reach keep what they
// held.
void decodeAviFrame(const AviInfo& info, const uint8_t* data, size_t size, std::vector<uint8_t>& pixels) {
    const int32_t w = info.width;
    const int32_t h = info.height;
    // From the second frame on the size is unchanged, so resize keeps the previous picture for an
    // RLE frame to build on.
    pixels.resize(static_cast<size_t>(w) * h);
    // With h = 4 and bottom-up storage, coded row 0 lands in picture row 3.
    auto rowAt = [&](int32_t codedRow) { return info.bottomUp ? h - 1 - codedRow : codedRow; };
    if (!info.rle) {
        // Rows are padded to 4 bytes: a width of 5 gives a stride of 8.
        const size_t stride = (static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
        for (int32_t r = 0; r < h; ++r) {
            // A row is copied only if all its w pixels are there; the last row's padding may be
            // missing. With w = 5 and stride 8, row 1 needs 8 + 5 = 13 bytes: a size of 12 stops
            // here, since 16 > 15.
            if ((static_cast<size_t>(r) + 1) * stride > size + (stride - w)) break;
            const size_t available = std::min<size_t>(static_cast<size_t>(w), size - static_cast<size_t>(r) * stride);
            std::memcpy(pixels.data() + static_cast<size_t>(rowAt(r)) * w, data + static_cast<size_t>(r) * stride, available);
        }
        return;
    }
    // The column never passes the frame's width: what a row codes beyond it is dropped, and
    // a row of millions of runs cannot carry the counter past its range.
    int32_t x = 0;
    int32_t r = 0;
    size_t at = 0;
    // Compares with the room left: at x = 7 of w = 10, n = 2 gives 9, and 3 or more gives 10.
    auto advance = [&](int32_t n) { x = n < w - x ? x + n : w; };
    auto put = [&](uint8_t v) {
        if (x < w) pixels[static_cast<size_t>(rowAt(r)) * w + x] = v;
        advance(1);
    };
    // Testing r here covers every row jump below, since each comes back to this line before
    // another pixel is written.
    while (at + 2 <= size && r < h) {
        // A pair is a run of count equal pixels. With count 0, value is a command: 0 ends the row,
        // 1 ends the picture, 2 skips by the next two bytes, and 3 or more announces that many
        // literal pixels.
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // This is 0 once the row is full, so surplus runs write nothing.
            const int32_t inside = std::min<int32_t>(count, w - x);
            std::memset(pixels.data() + static_cast<size_t>(rowAt(r)) * w + x, value, static_cast<size_t>(inside));
            advance(count);
        } else if (value == 0) {
            x = 0;
            ++r;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > size) return;
            advance(data[at]);
            r += data[at + 1];
            at += 2;
        } else {
            // Literals are padded to even length, so 3 pixels take 4 bytes. Only the pixels
            // themselves must be present; a missing final pad byte just ends the loop.
            if (at + value > size) return;
            for (int i = 0; i < value; ++i) put(data[at + i]);
            at += value + (value & 1u);
        }
    }
}

namespace {

// The size field leaves out the pad byte: a 5-byte body is recorded as 5 and makes 14 bytes in
// all, which is how walk steps over it.
std::string chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    appendLe32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() & 1) s.push_back('\0');
    return s;
}
std::string list(const char* type, const std::string& body) { return chunk("LIST", std::string(type, 4) + body); }

} // namespace

// Returns an empty string if there are no frames, a side is outside 1 to 4096 or a frame is not
// width x height bytes long. Sound in an invalid format is left out and the film is still written.
std::string writeAvi(const AviFilm& film) {
    const size_t pixels = static_cast<size_t>(film.width) * film.height;
    if (film.frames.empty() || film.width < 1 || film.height < 1 || film.width > kMaxSide || film.height > kMaxSide) return {};
    for (const auto& f : film.frames)
        if (f.size() != pixels) return {};
    const bool sound = !film.sound.empty() && film.soundFormat.valid();
    // Ten fields and 16 zero bytes make the 56 bytes the reader demands.
    std::string avih;
    appendLe32(avih, film.microSecPerFrame);
    appendLe32(avih, 0);
    appendLe32(avih, 0);
    appendLe32(avih, 0);  // flags: no index is written
    appendLe32(avih, static_cast<uint32_t>(film.frames.size()));
    appendLe32(avih, 0);
    appendLe32(avih, sound ? 2 : 1);
    appendLe32(avih, 0);
    appendLe32(avih, static_cast<uint32_t>(film.width));
    appendLe32(avih, static_cast<uint32_t>(film.height));
    avih.append(16, '\0');

    // Rate divided by scale is units per second: for video, 1000000 over 100000 microseconds is 10
    // frames per second.
    auto strh = [&](const char* type, uint32_t scale, uint32_t rate, uint32_t length) {
        std::string s(type, 4);
        s.append(4, '\0');                        // handler
        appendLe32(s, 0);                              // flags
        appendLe32(s, 0);                              // priority, language
        appendLe32(s, 0);                              // initial frames
        appendLe32(s, scale);
        appendLe32(s, rate);
        appendLe32(s, 0);                              // start
        appendLe32(s, length);
        appendLe32(s, 0);                              // suggested buffer size
        appendLe32(s, 0xFFFFFFFFu);                    // quality
        appendLe32(s, 0);                              // sample size
        s.append(8, '\0');                        // frame rectangle
        return s;
    };
    std::string bih;
    appendLe32(bih, 40);
    appendLe32(bih, static_cast<uint32_t>(film.width));
    appendLe32(bih, static_cast<uint32_t>(film.height));  // bottom-up
    appendLe16(bih, 1);
    appendLe16(bih, 8);
    appendLe32(bih, film.rle ? 1 : 0);
    appendLe32(bih, 0);
    appendLe32(bih, 0);
    appendLe32(bih, 0);
    appendLe32(bih, 256);
    appendLe32(bih, 0);
    for (const AviColour& c : film.palette) {
        bih.push_back(static_cast<char>(c.blue));
        bih.push_back(static_cast<char>(c.green));
        bih.push_back(static_cast<char>(c.red));
        bih.push_back('\0');
    }
    // The video strl comes first and so is stream 0, the sound strl stream 1; the tags 00 and 01
    // below depend on this order.
    std::string hdrl = chunk("avih", avih) +
                       list("strl", chunk("strh", strh("vids", film.microSecPerFrame, 1000000,
                                                       static_cast<uint32_t>(film.frames.size()))) +
                                        chunk("strf", bih));
    if (sound) {
        std::string wf;
        appendLe16(wf, 1);
        appendLe16(wf, film.soundFormat.channels);
        appendLe32(wf, film.soundFormat.rate);
        appendLe32(wf, film.soundFormat.rate * film.soundFormat.blockAlign());
        appendLe16(wf, film.soundFormat.blockAlign());
        appendLe16(wf, film.soundFormat.bitsPerSample);
        hdrl += list("strl", chunk("strh", strh("auds", film.soundFormat.blockAlign(),
                                                film.soundFormat.rate * film.soundFormat.blockAlign(),
                                                static_cast<uint32_t>(film.sound.size()))) +
                                 chunk("strf", wf));
    }
    std::string movi;
    // The mean share per frame, raised to the next whole sample block so that the frames can carry
    // all the sound. For 1000 bytes, 3 frames and blocks of 4: (333 + 4) / 4 * 4 = 336, giving
    // chunks of 336, 336 and 328.
    const size_t soundPerFrame =
        sound ? (film.sound.size() / film.frames.size() + film.soundFormat.blockAlign()) / film.soundFormat.blockAlign() *
                    film.soundFormat.blockAlign()
              : 0;
    size_t soundAt = 0;
    const int32_t w = film.width;
    const int32_t h = film.height;
    for (const auto& frame : film.frames) {
        std::string data;
        for (int32_t r = h - 1; r >= 0; --r) {  // bottom row first
            const uint8_t* row = frame.data() + static_cast<size_t>(r) * w;
            if (!film.rle) {
                data.append(reinterpret_cast<const char*>(row), static_cast<size_t>(w));
                // The outer remainder matters for widths already divisible by 4: w = 5 adds 3
                // bytes, w = 8 none.
                data.append(static_cast<size_t>((4 - w % 4) % 4), '\0');
                continue;
            }
            for (int32_t x = 0; x < w;) {
                // A run is at least 1, since a count of 0 would read as a command, and at most 255
                // to fit its byte: 300 equal pixels become 255 and 45.
                int32_t run = 1;
                while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
                data.push_back(static_cast<char>(run));
                data.push_back(static_cast<char>(row[x]));
                x += run;
            }
            // The last coded row ends the picture, the others only their row. The length is given
            // because the text begins with a zero byte, where a plain C string would end.
            data.append(r == 0 ? std::string("\0\1", 2) : std::string("\0\0", 2));
        }
        movi += chunk(film.rle ? "00dc" : "00db", data);
        if (sound && soundAt < film.sound.size()) {
            const size_t n = std::min(soundPerFrame, film.sound.size() - soundAt);
            movi += chunk("01wb", std::string(reinterpret_cast<const char*>(film.sound.data() + soundAt), n));
            soundAt += n;
        }
    }
    const std::string body = std::string("AVI ") + list("hdrl", hdrl) + list("movi", movi);
    std::string out = "RIFF";
    // Counts from the form type to the end, which is the file size less 8; parseAvi adds the 8
    // back.
    appendLe32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

} // namespace vorn::media
