// The voice mixer and the WAV reader without any engine around them.
#include "engine/media/mixer.h"
#include "engine/media/xcWavFile.h"
#include "tests/media/mediaFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using vorn::media::Mixer;
using vorn::media::PcmFormat;
using vorn::media::SoundBuffer;

namespace {

// The buffer is exactly as long as the data, so a voice that does not loop ends with the last
// sample given. The mixer creates the buffer and takes it back through releaseBuffer.
SoundBuffer* bufferWith(Mixer& mixer, const PcmFormat& format, const void* data, size_t bytes) {
    SoundBuffer* b = mixer.createBuffer(format, bytes);
    mixer.write(b, 0, data, bytes);
    return b;
}

// Renders interleaved stereo, two samples a frame. The output starts at zero, so frames that no
// voice reaches read as silence.
std::vector<int16_t> render(Mixer& mixer, uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
    mixer.mixInto(out.data(), frames);
    return out;
}

} // namespace

TEST(Mixer, FullVolumeCopiesTheSourceExactlyAndStopsAtItsEnd) {
    Mixer mixer;
    const auto src = media_test::ramp(1000);
    // src.size() counts samples, not frames: 1000 stereo frames are 2000 samples, or 4000 bytes.
    SoundBuffer* b = bufferWith(mixer, media_test::stereo16(), src.data(), src.size() * 2);
    mixer.play(b, false);
    const auto out = render(mixer, 1500);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), out.begin()));
    // Frame 1000 begins at sample 2000, so this checks that the last 500 of the 1500 frames are
    // silent.
    EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_FALSE(mixer.status(b).playing);
}

TEST(Mixer, EightBitMonoAtHalfTheRateIsWidenedAndRepeated) {
    Mixer mixer;
    const uint8_t src[4] = {128, 255, 0, 192};
    SoundBuffer* b = bufferWith(mixer, {1, 22050, 8}, src, sizeof src);
    mixer.play(b, false);
    const auto out = render(mixer, 8);
    // 8-bit samples are unsigned with 128 as the middle. Subtracting 128 and shifting up by 8 bits
    // turns 255 into 32512, 0 into -32768 and 192 into 16384.
    const int16_t expected[4] = {0, 127 << 8, -128 << 8, 64 << 8};
    // At 22050 Hz each source sample lasts two output frames, hence i / 2: frames 0 and 1 take
    // src[0], frames 6 and 7 take src[3]. It is repeated, not interpolated, and the mono value
    // goes to both channels.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], expected[i / 2]) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i / 2]) << i;
    }
}

TEST(Mixer, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        int32_t pan;
        int32_t left;   // of a 10000 sample
        int32_t right;
    };
    // The factor is 10 to the power of value / 2000, so -600 gives 0.5012 and turns 10000 into
    // 5012. Pan only lowers the channel opposite to its direction and leaves the other at full
    // level.
    const Case cases[] = {
        {0, 0, 10000, 10000},
        {-2000, 0, 1000, 1000},        // -20 dB is a tenth
        {-600, 0, 5012, 5012},         // -6 dB about half
        {0, 2000, 1000, 10000},        // pan right quietens the left
        {0, -2000, 10000, 1000},
        {-10000, 0, 0, 0},             // the bottom is silence
        {0, 10000, 0, 10000},
        {-20000, 0, 0, 0},             // clamped
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const int16_t src[2] = {10000, 10000};
        SoundBuffer* b = bufferWith(mixer, media_test::stereo16(), src, sizeof src);
        mixer.setVolume(b, c.volume);
        mixer.setPan(b, c.pan);
        mixer.play(b, false);
        const auto out = render(mixer, 1);
        // A difference of 2 either way is allowed, so the test does not depend on how the mixer
        // rounds its gains.
        EXPECT_NEAR(out[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 2) << c.volume << " " << c.pan;
    }
}

TEST(Mixer, VoicesAddAndSaturateAndALoopingVoiceWraps) {
    Mixer mixer;
    // Two frames with left and right at opposite signs, so one render checks both limits: the sums
    // of 60000 and -60000 must clamp to 32767 and -32768 rather than wrap round.
    const int16_t loud[4] = {30000, -30000, 30000, -30000};
    SoundBuffer* a = bufferWith(mixer, media_test::stereo16(), loud, sizeof loud);
    SoundBuffer* b = bufferWith(mixer, media_test::stereo16(), loud, sizeof loud);
    mixer.play(a, true);
    mixer.play(b, false);
    // Four frames are twice the length of the buffers, so the looping voice has to start again
    // while the other one has already ended. out[4] is the left sample of the third frame.
    const auto out = render(mixer, 4);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[4], 30000);  // b ended after two frames, a wrapped
    EXPECT_TRUE(mixer.status(a).looping);
    EXPECT_FALSE(mixer.status(b).playing);
}

TEST(Mixer, TheWriteCursorRunsOneDeviceBlockAheadAndWraps) {
    Mixer mixer;
    mixer.setBlockFrames(100);
    SoundBuffer* b = mixer.createBuffer(media_test::stereo16(), 4000);  // 1000 frames
    // Cursors are byte offsets. At 4 bytes a frame 3800 is frame 950, close enough to the end for
    // a lead of 100 frames to pass it.
    mixer.setCursor(b, 3800);
    size_t play = 0;
    size_t write = 0;
    mixer.cursors(b, play, write);
    EXPECT_EQ(play, 3800u);
    // The wrapped frame 50 is byte 200. The write cursor stays inside the buffer and never equals
    // its length or more.
    EXPECT_EQ(write, 200u);  // 950 + 100 frames wraps to frame 50
    mixer.releaseBuffer(b);
    EXPECT_EQ(mixer.bufferCount(), 0u);
}

namespace {

// Builds one RIFF chunk: id, size, body. The size field leaves out the pad byte that brings an odd
// body to an even length, so "abc" takes 12 bytes in all but declares 3.
std::string chunk(const char* id, const std::string& body, bool pad = true) {
    std::string s(id, 4);
    const uint32_t n = static_cast<uint32_t>(body.size());
    // RIFF sizes are little-endian, so the lowest byte goes first.
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
    s += body;
    if (pad && (n & 1)) s.push_back('\0');
    return s;
}

// Without an extension the body is the 16 bytes of plain PCM. A nonzero extra adds a two-byte size
// field and that many zero bytes, so extra = 2 gives 20 bytes.
std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t extra = 0) {
    std::string s;
    auto p16 = [&](uint32_t v) { s.push_back(static_cast<char>(v)); s.push_back(static_cast<char>(v >> 8)); };
    auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    p16(tag); p16(channels); p32(rate); p32(rate * align); p16(align); p16(bits);
    if (extra != 0) { p16(extra); s.append(extra, '\0'); }
    return s;
}

std::string riff(const std::string& chunks, int32_t sizeAdjust = 0) {
    std::string s = "RIFF";
    // The RIFF size covers the "WAVE" tag and the chunks but not the 8 bytes before them.
    // sizeAdjust shifts only this field, which makes the header disagree with the real length.
    const uint32_t n = static_cast<uint32_t>(chunks.size() + 4 + sizeAdjust);
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
    return s + "WAVE" + chunks;
}

} // namespace

TEST(WavReader, AcceptsPlainPcmAndBoundsEverySize) {
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        uint32_t dataOffset;
        uint32_t dataLength;
    };
    const std::string data7(7, 'x');
    const std::string data8(8, 'x');
    // With a 16-byte fmt chunk the samples start at 12 + 8 + 16 + 8 = 44. The padded LIST chunk
    // adds 12 and gives 56; the extension adds 4 and gives 48. Seven bytes of 4-byte frames are
    // cut to 4. In the last case the RIFF size ends the file at byte 42, inside the header of the
    // data chunk, so no data is found.
    const Case cases[] = {
        {"plain 16-bit", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", data8)), true, 44, 8},
        {"odd chunk before data is padded",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("LIST", "abc") + chunk("data", data7)), true, 56, 7},
        {"data claims more than the file holds",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + "data" + std::string("\xff\xff\x00\x00", 4) + data7), true, 44, 7},
        {"data of half a frame is cut to whole frames",
         riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", data7)), true, 44, 4},
        {"fmt with an extension size", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8, 2)) + chunk("data", data8)), true, 48, 8},
        {"IEEE float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", data8)), false, 0, 0},
        {"ADPCM", riff(chunk("fmt ", fmtBody(2, 1, 8000, 4, 32)) + chunk("data", data8)), false, 0, 0},
        {"24-bit PCM", riff(chunk("fmt ", fmtBody(1, 1, 8000, 24)) + chunk("data", data8)), false, 0, 0},
        {"six channels", riff(chunk("fmt ", fmtBody(1, 6, 8000, 16)) + chunk("data", data8)), false, 0, 0},
        {"fmt too short", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8).substr(0, 14)) + chunk("data", data8)), false, 0, 0},
        {"fmt larger than the file", riff("fmt " + std::string("\x10\x00\x01\x00", 4) + fmtBody(1, 1, 8000, 8)), false, 0, 0},
        {"no data", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8))), false, 0, 0},
        {"no fmt", riff(chunk("data", data8)), false, 0, 0},
        {"not RIFF", "RIFX" + riff(chunk("data", data8)).substr(4), false, 0, 0},
        {"truncated", "RIFF\x10", false, 0, 0},
        {"RIFF size smaller than the chunks", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", data8), -10), false, 0, 0},
    };
    for (const Case& c : cases) {
        vorn::media::WavInfo info;
        std::string error;
        const bool ok = vorn::media::parseWavMemory(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), info, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        // Offsets mean something only for files that should be accepted. If the reader wrongly
        // takes a bad file, the check above has already reported it.
        if (ok && c.ok) {
            EXPECT_EQ(info.dataOffset, c.dataOffset) << c.what;
            EXPECT_EQ(info.dataLength, c.dataLength) << c.what;
        }
        if (!ok) {
            // A refusal must come with a reason, since the reader answers only true or false.
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}
