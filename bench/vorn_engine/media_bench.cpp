// Mixing goal: four voices over 10 s of 44.1 kHz stereo in well under 20 ms.
// Film goal: one 640 x 480 byte-run frame decoded and drawn in under 2 ms.
#include "engine/media/mixer.h"
#include "engine/media/xcFlcDecoder.h"
#include "engine/media/xcFlcWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void fourVoicesTenSeconds(benchmark::State& state) {
    vorn::media::Mixer mixer;
    std::vector<int16_t> source(44100 * 2);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>((i * 37) % 30000 - 15000);
    const vorn::media::PcmFormat formats[4] = {{2, 44100, 16}, {1, 22050, 16}, {1, 22050, 8}, {2, 11025, 8}};
    for (const auto& format : formats) {
        auto* b = mixer.createBuffer(format, source.size() * 2);
        mixer.write(b, 0, source.data(), source.size() * 2);
        mixer.setVolume(b, -600);
        mixer.setPan(b, 1000);
        mixer.play(b, true);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < 441000; done += 1024) {
            std::memset(out.data(), 0, out.size() * 2);
            mixer.mixInto(out.data(), 1024);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(fourVoicesTenSeconds)->Unit(benchmark::kMillisecond);

void byteRunFrame640x480(benchmark::State& state) {
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>((x / 7) ^ (y / 5) ^ (x * y % 3));
    const std::string chunk = vorn::media::flcChunk(15, vorn::media::encodeByteRun(pixels.data(), 640, 480));
    vorn::media::FlcDecoder decoder;
    decoder.resetFrame(640, 480, nullptr);
    std::vector<uint8_t> screen(800 * 600);
    for (auto _ : state) {
        decoder.decodeChunks(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), false);
        const uint8_t* frame = decoder.pixels().data();
        for (int y = 0; y < 480; ++y) std::memcpy(screen.data() + static_cast<size_t>(y + 60) * 800 + 80, frame + y * 640, 640);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(byteRunFrame640x480)->Unit(benchmark::kMicrosecond);

} // namespace
