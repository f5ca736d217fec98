// The introduction's music as the player hears it at the default sound levels: played as a
// sound through the engine's mixer at the effects' attenuation, it stands within 6 dB of the
// title theme at the music volume, and the mixer adds no image of a lower sample rate near
// 11 kHz (a tune at 11025 Hz, widened to the output by repeating samples, whines there).
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/mixer.h"
#include "game/screens/common/optionsFile.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

struct Pcm {
    vorn::media::PcmFormat format;
    std::vector<uint8_t> bytes;
};

uint32_t le(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The fmt and data chunks of a plain PCM file of the data set.
Pcm readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Pcm pcm;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const size_t size = le(s, at + 4, 4);
        if (at + 8 + size > s.size()) break;
        if (id == "fmt ") {
            pcm.format.channels = static_cast<uint16_t>(le(s, at + 10, 2));
            pcm.format.rate = le(s, at + 12, 4);
            pcm.format.bitsPerSample = static_cast<uint16_t>(le(s, at + 22, 2));
        } else if (id == "data") {
            pcm.bytes.assign(s.begin() + static_cast<std::ptrdiff_t>(at + 8), s.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        }
        at += 8 + size + (size & 1);
    }
    return pcm;
}

// The file's samples as the output hears them, -1..1 (mono, or the left channel).
std::vector<double> samplesOf(const Pcm& pcm) {
    std::vector<double> out;
    const size_t frame = pcm.format.blockAlign();
    for (size_t at = 0; frame > 0 && at + frame <= pcm.bytes.size(); at += frame) {
        if (pcm.format.bitsPerSample == 8) out.push_back((pcm.bytes[at] - 128) / 128.0);
        else out.push_back(static_cast<int16_t>(pcm.bytes[at] | pcm.bytes[at + 1] << 8) / 32768.0);
    }
    return out;
}

double rmsDb(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return 10.0 * std::log10(sum / static_cast<double>(v.size()) + 1e-30);
}

// One pass of the sound through the engine's mixer at `attenuation`: the left channel of the
// 44100 Hz output, as long as the sound.
std::vector<double> throughTheMixer(const Pcm& pcm, int32_t attenuation) {
    vorn::media::Mixer mixer(44100);
    vorn::media::SoundBuffer* buffer = mixer.createBuffer(pcm.format, pcm.bytes.size());
    EXPECT_NE(buffer, nullptr);
    if (buffer == nullptr) return {};
    mixer.write(buffer, 0, pcm.bytes.data(), pcm.bytes.size());
    mixer.setVolume(buffer, attenuation);
    mixer.play(buffer, false);
    const auto frames = static_cast<uint32_t>(pcm.bytes.size() / pcm.format.blockAlign() * 44100 / pcm.format.rate);
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
    mixer.mixInto(out.data(), frames);
    std::vector<double> left(frames);
    for (uint32_t i = 0; i < frames; ++i) left[i] = out[2 * static_cast<size_t>(i)] / 32768.0;
    return left;
}

// The share of a quarter second's power (Hann window, 4 Hz bins) that lies between `from` and
// `to` Hz, in dB.
double bandShareDb(const std::vector<double>& v, size_t start, double from, double to) {
    constexpr size_t n = 44100 / 4;
    std::vector<double> w(n);
    double energy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        w[i] = v[start + i] * 0.5 * (1.0 - std::cos(2 * kPi * static_cast<double>(i) / (n - 1)));
        energy += w[i] * w[i];
    }
    double band = 0.0;
    for (auto k = static_cast<size_t>(from * n / 44100); k <= static_cast<size_t>(to * n / 44100); ++k) {
        // Goertzel: the power of bin k.
        const double c = 2.0 * std::cos(2 * kPi * static_cast<double>(k) / n);
        double s1 = 0.0, s2 = 0.0;
        for (double x : w) {
            const double s0 = x + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        band += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    // Parseval: the bins of both halves of the spectrum hold n times the energy.
    return 10.0 * std::log10(2.0 * band / (static_cast<double>(n) * energy) + 1e-30);
}

TEST(IntroMusic, PlaysNearTheTitleThemeAtTheDefaultLevelsWithoutAWhine) {
    const fs::path data = fs::path(VORN_BINARY_DIR) / "gamedata";
    const ::gameOptions defaults;
    // The title theme is a music track: the music device's volume scales it, 0-65535 of the
    // auxiliary volume as 0-128 of the mixer's music volume.
    const Pcm theme = readWav(data / "MUSIC" / "TRACK15.WAV");
    ASSERT_FALSE(theme.bytes.empty());
    const double musicGain = static_cast<double>(tavik::screens::musicVolumeFor(defaults.musicVolume) * 128 / 65535) / 128.0;
    const double themeDb = rmsDb(samplesOf(theme)) + 20.0 * std::log10(musicGain);

    for (const char* name : {"INTRO30.WAV", "INTRO33.WAV"}) {
        SCOPED_TRACE(name);
        const Pcm intro = readWav(data / name);
        ASSERT_TRUE(intro.format.valid());
        ASSERT_FALSE(intro.bytes.empty());
        const std::vector<double> heard =
            throughTheMixer(intro, tavik::screens::effectsAttenuationFor(defaults.effectsVolume));
        ASSERT_GT(heard.size(), 3u * 44100u);
        EXPECT_NEAR(rmsDb(heard), themeDb, 6.0) << "theme " << themeDb << " dBFS";
        for (size_t second : {0u, 1u, 2u})
            EXPECT_LT(bandShareDb(heard, second * 44100 + 11025, 10500.0, 11500.0), -60.0) << "second " << second;
    }
}

} // namespace
