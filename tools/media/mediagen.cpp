// tavik-mediagen: makes the data set's sounds, music and films from nothing but numbers, so
// that no outside recording or footage is needed.
//
//   tavik-mediagen wav OUT.WAV RECIPE SECONDS [RATE BITS CHANNELS]
//       RECIPE: tone:HZ (a decaying tone), noise (a decaying burst), wind (slowly swelling
//       filtered noise), march:BPM (a drum-and-fife march, for music tracks),
//       tune:BPM:ROOT_HZ:STEP,STEP,... (a melody in semitones above the root, one step a beat,
//       over a bass on the root and a drum; "-" rests; it repeats to fill the time, so the
//       music tracks loop cleanly), sweep:FROM_HZ:TO_HZ (a gliding tone, for signals),
//       score:BPM:ROOT_HZ:STEP,STEP,... (the same kind of melody held like an organ over a held
//       bass, every note starting from silence so that whole turns loop without a click, then
//       mastered loud: driven into a soft limit and brought up to just under full scale, so
//       that a sound played at the effects' attenuation still stands beside the music tracks;
//       give it the output's own rate, 44100, so that nothing is resampled on the way out)
//   tavik-mediagen midi OUT.MID BPM NOTE...
//       NOTE: a MIDI key number, optionally /BEATS (e.g. 67/2); 0 is a rest
//   tavik-mediagen flc OUT.FLC WIDTH HEIGHT FRAMES SPEED_MS [PALETTE.txt]
//       a winter scene: snow falling over a ridge with a column of vehicles crossing it. The
//       colours come from the game palette's source when given, else a built-in grey-blue ramp.
#include "engine/media/xcFlcWriter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t gSeed = 0x2468ACE1u;
double noise() {
    gSeed = gSeed * 1664525u + 1013904223u;
    return static_cast<double>(gSeed >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
}

void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
void put32be(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "tavik-mediagen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// The fields of a melody recipe "NAME:BPM:ROOT_HZ:STEP,STEP,...": INT32_MIN in the steps is a rest.
struct Melody {
    double beat = 0.5;
    double root = 220.0;
    std::vector<int> steps;
};
Melody melodyOf(const std::string& fieldsText) {
    std::istringstream fields(fieldsText);
    std::string bpmText, rootText, stepsText;
    std::getline(fields, bpmText, ':');
    std::getline(fields, rootText, ':');
    std::getline(fields, stepsText);
    Melody melody;
    melody.beat = 60.0 / std::max(1.0, std::atof(bpmText.c_str()));
    melody.root = std::max(20.0, std::atof(rootText.c_str()));
    std::istringstream list(stepsText);
    for (std::string step; std::getline(list, step, ',');)
        melody.steps.push_back(step == "-" ? INT32_MIN : std::atoi(step.c_str()));
    return melody;
}

// A band-limited reed-like voice: the first six harmonics, falling off like a sawtooth's, so
// that even the highest note keeps its partials far below the upper audio band.
double reed(double hz, double t) {
    static constexpr double kHarmonics[] = {1.0, 0.5, 0.33, 0.25, 0.18, 0.12};
    double v = 0.0;
    for (size_t h = 0; h < std::size(kHarmonics); ++h) v += kHarmonics[h] * std::sin(2 * kPi * hz * static_cast<double>(h + 1) * t);
    return v;
}

// One sample of the held score; t is counted from the start of the file.
double scoreSample(const Melody& melody, double t, double& state) {
    if (melody.steps.empty()) return 0.0;
    const double beat = melody.beat;
    const double inBeat = std::fmod(t, beat);
    const auto beatNo = static_cast<size_t>(t / beat);
    // Each note rises from and falls back to silence inside its beat: its phase starts at zero
    // there, so the end of the last beat meets the start of the first.
    const double gate = std::min(1.0, inBeat / 0.02) * std::min(1.0, (beat - inBeat) / 0.03);
    const int step = melody.steps[beatNo % melody.steps.size()];
    double lead = 0.0;
    if (step != INT32_MIN)
        lead = 0.45 * reed(melody.root * std::pow(2.0, step / 12.0), inBeat) * (0.8 + 0.2 * std::exp(-4.0 * inBeat));
    const double bass = 0.35 * reed(melody.root / 2, inBeat) + 0.2 * std::sin(2 * kPi * melody.root * inBeat);
    // A dull drum: low-passed noise, heavier on the first beat of four.
    state = 0.85 * state + 0.15 * noise();
    const double drum = 2.5 * state * std::exp(-20.0 * inBeat) * (beatNo % 4 == 0 ? 0.5 : 0.25);
    return gate * (lead + bass) + drum;
}

// A low-pass of two cascaded second-order sections run over the samples as over an endless loop:
// one pass through the whole file settles the filters, so that the end leads into the start.
void lowPassLooped(std::vector<double>& samples, double rate, double cutoffHz) {
    const double w = 2 * kPi * cutoffHz / rate;
    const double alpha = std::sin(w) / (2 * 0.7071);
    const double a0 = 1 + alpha;
    const double b0 = (1 - std::cos(w)) / 2 / a0, b1 = (1 - std::cos(w)) / a0, b2 = b0;
    const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    struct Section {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    } sections[2];
    auto filter = [&](double x) {
        for (Section& f : sections) {
            const double y = b0 * x + b1 * f.x1 + b2 * f.x2 - a1 * f.y1 - a2 * f.y2;
            f.x2 = f.x1;
            f.x1 = x;
            f.y2 = f.y1;
            f.y1 = y;
            x = y;
        }
        return x;
    };
    for (double v : samples) filter(v);
    for (double& v : samples) v = filter(v);
}

// Mastered loud: the peak brought to 1, driven into tanh's soft limit, the upper band that the
// limit adds taken away again, then brought up to just under full scale.
void masterLoud(std::vector<double>& samples, double rate) {
    constexpr double kDrive = 4.0, kCeiling = 0.95, kCutoffHz = 4000.0;
    double peak = 0.0;
    for (double v : samples) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0) return;
    for (double& v : samples) v = std::tanh(kDrive * v / peak);
    lowPassLooped(samples, rate, kCutoffHz);
    double limited = 0.0;
    for (double v : samples) limited = std::max(limited, std::abs(v));
    if (limited > 0.0)
        for (double& v : samples) v *= kCeiling / limited;
}

double sampleOf(const std::string& recipe, double t, double seconds, double& state) {
    if (recipe.rfind("tone:", 0) == 0) {
        const double hz = std::atof(recipe.c_str() + 5);
        return std::sin(2 * kPi * hz * t) * std::exp(-4.0 * t / seconds);
    }
    if (recipe == "noise") {
        state = 0.6 * state + 0.4 * noise();
        return state * std::exp(-6.0 * t / seconds);
    }
    if (recipe == "wind") {
        state = 0.97 * state + 0.03 * noise();
        return 6.0 * state * (0.55 + 0.45 * std::sin(2 * kPi * 0.25 * t));
    }
    if (recipe.rfind("march:", 0) == 0) {
        const double beat = 60.0 / std::max(1.0, std::atof(recipe.c_str() + 6));
        const double inBeat = std::fmod(t, beat);
        const int beatNo = static_cast<int>(t / beat);
        // Snare on every beat, a fife line over a G major arpeggio.
        const double drum = noise() * std::exp(-30.0 * inBeat) * (beatNo % 2 == 0 ? 0.5 : 0.3);
        static const double notes[8] = {392.0, 493.9, 587.3, 784.0, 587.3, 493.9, 440.0, 392.0};
        const double hz = notes[beatNo % 8];
        const double fife = 0.3 * std::sin(2 * kPi * hz * t) * std::min(1.0, inBeat * 40.0) * std::exp(-2.0 * inBeat);
        return drum + fife;
    }
    if (recipe.rfind("tune:", 0) == 0) {
        const Melody melody = melodyOf(recipe.substr(5));
        const std::vector<int>& steps = melody.steps;
        if (steps.empty()) return 0.0;
        const double beat = melody.beat;
        const double root = melody.root;
        const double inBeat = std::fmod(t, beat);
        const auto beatNo = static_cast<size_t>(t / beat);
        const int step = steps[beatNo % steps.size()];
        const double drum = noise() * std::exp(-25.0 * inBeat) * (beatNo % 4 == 0 ? 0.35 : 0.15);
        const double bass = 0.25 * std::sin(2 * kPi * root / 2 * t) * std::exp(-3.0 * inBeat);
        double lead = 0.0;
        if (step != INT32_MIN) {
            const double hz = root * std::pow(2.0, step / 12.0);
            lead = 0.35 * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t)) *
                   std::min(1.0, inBeat * 40.0) * std::exp(-1.5 * inBeat);
        }
        return drum + bass + lead;
    }
    if (recipe.rfind("sweep:", 0) == 0) {
        std::istringstream fields(recipe.substr(6));
        std::string fromText, toText;
        std::getline(fields, fromText, ':');
        std::getline(fields, toText);
        const double from = std::atof(fromText.c_str());
        const double to = std::atof(toText.c_str());
        // The phase of a linear glide: the integral of the frequency.
        const double phase = 2 * kPi * (from * t + (to - from) * t * t / (2 * seconds));
        return 0.6 * std::sin(phase) * std::min(1.0, t * 50.0) * std::min(1.0, (seconds - t) * 20.0);
    }
    return 0.0;
}

int makeWav(const std::vector<std::string>& args) {
    if (args.size() < 4) return 2;
    const std::string& path = args[1];
    const std::string& recipe = args[2];
    const double seconds = std::atof(args[3].c_str());
    const uint32_t rate = args.size() > 4 ? static_cast<uint32_t>(std::atoi(args[4].c_str())) : 22050;
    const uint16_t bits = args.size() > 5 ? static_cast<uint16_t>(std::atoi(args[5].c_str())) : 8;
    const uint16_t channels = args.size() > 6 ? static_cast<uint16_t>(std::atoi(args[6].c_str())) : 1;
    if (seconds <= 0 || seconds > 600 || rate < 8000 || rate > 48000 || (bits != 8 && bits != 16) ||
        (channels != 1 && channels != 2))
        return 2;
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<double> samples(frames);
    double state = 0.0;
    if (recipe.rfind("score:", 0) == 0) {
        const Melody melody = melodyOf(recipe.substr(6));
        for (size_t i = 0; i < frames; ++i) samples[i] = scoreSample(melody, static_cast<double>(i) / rate, state);
        masterLoud(samples, rate);
    } else {
        for (size_t i = 0; i < frames; ++i) samples[i] = sampleOf(recipe, static_cast<double>(i) / rate, seconds, state) * 0.8;
    }
    std::string data;
    for (size_t i = 0; i < frames; ++i) {
        const double v = std::clamp(samples[i], -1.0, 1.0);
        for (uint16_t c = 0; c < channels; ++c) {
            // A little stereo width: the right channel slightly delayed in level.
            const double level = channels == 2 && c == 1 ? v * 0.9 : v;
            if (bits == 8)
                data.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128 + 127 * level))));
            else
                put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * level))));
        }
    }
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string file = "RIFF";
    put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    put32(file, 16);
    put16(file, 1);
    put16(file, channels);
    put32(file, rate);
    put32(file, rate * align);
    put16(file, align);
    put16(file, bits);
    file += "data";
    put32(file, static_cast<uint32_t>(data.size()));
    file += data;
    if (data.size() & 1) file.push_back('\0');
    return writeFile(path, file) ? 0 : 1;
}

void putVariable(std::string& s, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) s.push_back(static_cast<char>(bytes[--n]));
}

int makeMidi(const std::vector<std::string>& args) {
    if (args.size() < 4) return 2;
    const int bpm = std::atoi(args[2].c_str());
    if (bpm < 20 || bpm > 300) return 2;
    const uint32_t division = 96;
    std::string track;
    // Tempo, then a fife-like programme (piccolo, 73) on channel 0 and a snare on channel 9.
    putVariable(track, 0);
    track += std::string("\xFF\x51\x03", 3);
    const uint32_t usPerBeat = 60000000u / static_cast<uint32_t>(bpm);
    track.push_back(static_cast<char>(usPerBeat >> 16));
    track.push_back(static_cast<char>((usPerBeat >> 8) & 0xFF));
    track.push_back(static_cast<char>(usPerBeat & 0xFF));
    putVariable(track, 0);
    track += std::string("\xC0\x48", 2);
    uint32_t pending = 0;
    for (size_t i = 3; i < args.size(); ++i) {
        int key = 0;
        double beats = 1.0;
        if (std::sscanf(args[i].c_str(), "%d/%lf", &key, &beats) < 1 || key < 0 || key > 127 || beats <= 0 || beats > 16)
            return 2;
        const uint32_t ticks = static_cast<uint32_t>(beats * division);
        if (key == 0) {
            pending += ticks;
            continue;
        }
        putVariable(track, pending);
        track += std::string("\x99\x26\x50", 3);  // snare under every note
        putVariable(track, 0);
        track.push_back(static_cast<char>(0x90));
        track.push_back(static_cast<char>(key));
        track.push_back(static_cast<char>(100));
        putVariable(track, ticks);
        track.push_back(static_cast<char>(0x80));
        track.push_back(static_cast<char>(key));
        track.push_back(static_cast<char>(0));
        pending = 0;
    }
    putVariable(track, pending);
    track += std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    put32be(file, 6);
    file += std::string("\x00\x00\x00\x01", 4);
    file.push_back(0);
    file.push_back(static_cast<char>(division));
    file += "MTrk";
    put32be(file, static_cast<uint32_t>(track.size()));
    file += track;
    return writeFile(args[1], file) ? 0 : 1;
}

// The palette source: lines "index #RRGGBB comment"; anything else is skipped.
bool readPalette(const std::string& path, std::array<vorn::media::FlcColour, 256>& palette) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int index = 0;
        std::string hex;
        if (!(fields >> index >> hex) || index < 0 || index > 255 || hex.size() != 7 || hex[0] != '#') continue;
        const unsigned long rgb = std::strtoul(hex.c_str() + 1, nullptr, 16);
        palette[static_cast<size_t>(index)] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                               static_cast<uint8_t>(rgb & 0xFF)};
    }
    return true;
}

int makeFlc(const std::vector<std::string>& args) {
    if (args.size() < 6) return 2;
    vorn::media::FlcFilm film;
    film.width = std::atoi(args[2].c_str());
    film.height = std::atoi(args[3].c_str());
    const int frames = std::atoi(args[4].c_str());
    film.speedMs = static_cast<uint32_t>(std::atoi(args[5].c_str()));
    if (film.width < 16 || film.height < 16 || film.width > 1024 || film.height > 768 || frames < 1 || frames > 500)
        return 2;
    // Our own colours: 0 black, 1..32 a sky ramp, 33..48 snow greys, 49..56 the ridge, 57..60
    // vehicles. With the game palette given, its entries replace ours where they are set, so
    // the film's colours map cleanly onto the screen.
    for (int i = 0; i < 256; ++i) film.palette[static_cast<size_t>(i)] = {0, 0, 0};
    for (int i = 0; i < 32; ++i)
        film.palette[static_cast<size_t>(1 + i)] = {static_cast<uint8_t>(40 + 3 * i), static_cast<uint8_t>(50 + 3 * i),
                                                    static_cast<uint8_t>(80 + 4 * i)};
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<uint8_t>(160 + 6 * i);
        film.palette[static_cast<size_t>(33 + i)] = {v, v, static_cast<uint8_t>(std::min(255, v + 10))};
    }
    for (int i = 0; i < 8; ++i)
        film.palette[static_cast<size_t>(49 + i)] = {static_cast<uint8_t>(60 + 8 * i), static_cast<uint8_t>(70 + 8 * i),
                                                     static_cast<uint8_t>(60 + 6 * i)};
    film.palette[57] = {50, 60, 40};
    film.palette[58] = {70, 80, 55};
    film.palette[59] = {30, 30, 30};
    film.palette[60] = {200, 190, 120};
    if (args.size() > 6) {
        if (!readPalette(args[6], film.palette)) {
            std::cerr << "tavik-mediagen: cannot read " << args[6] << "\n";
            return 1;
        }
    }
    const int w = film.width;
    const int h = film.height;
    std::vector<uint8_t> scene(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double ridge = h * (0.62 + 0.08 * std::sin(x * 0.021) + 0.04 * std::sin(x * 0.067 + 1.0));
            uint8_t c;
            if (y < ridge) c = static_cast<uint8_t>(1 + std::min(31, y * 32 / h));
            else c = static_cast<uint8_t>(33 + std::min(15, static_cast<int>((y - ridge) * 16 / (h - ridge + 1))));
            if (y >= ridge && y < ridge + 2) c = 49;
            scene[static_cast<size_t>(y) * w + x] = c;
        }
    }
    struct Flake {
        double x, y, speed;
    };
    std::vector<Flake> flakes;
    for (int i = 0; i < w * h / 400 + 10; ++i)
        flakes.push_back({(noise() + 1) / 2 * w, (noise() + 1) / 2 * h, 1.0 + (noise() + 1)});
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame = scene;
        // The column: four vehicles moving right along the road below the ridge.
        const int roadY = static_cast<int>(h * 0.78);
        for (int v = 0; v < 4; ++v) {
            const int vx = (f * 4 + v * 28) % (w + 40) - 20;
            for (int y = roadY - 6; y < roadY; ++y)
                for (int x = vx; x < vx + 18; ++x)
                    if (x >= 0 && x < w && y >= 0 && y < h) frame[static_cast<size_t>(y) * w + x] = y < roadY - 4 ? 58 : 57;
            for (int x = vx + 2; x < vx + 16; x += 5)
                if (x >= 0 && x < w && roadY < h) frame[static_cast<size_t>(roadY) * w + x] = 59;
            if (vx + 18 >= 0 && vx + 18 < w && roadY - 3 < h) frame[static_cast<size_t>(roadY - 3) * w + vx + 18] = 60;
        }
        for (Flake& flake : flakes) {
            const int fx = static_cast<int>(flake.x) % w;
            const int fy = static_cast<int>(flake.y) % h;
            frame[static_cast<size_t>(fy) * w + fx] = 48;
            flake.y += flake.speed;
            flake.x += 0.4 * std::sin(flake.y * 0.1);
            if (flake.x < 0) flake.x += w;
        }
        film.frames.push_back(std::move(frame));
    }
    const std::string file = vorn::media::writeFlc(film);
    if (file.empty()) return 2;
    return writeFile(args[1], file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int result = 2;
    if (!args.empty() && args[0] == "wav") result = makeWav(args);
    else if (!args.empty() && args[0] == "midi") result = makeMidi(args);
    else if (!args.empty() && args[0] == "flc") result = makeFlc(args);
    if (result == 2) {
        std::cerr << "usage: tavik-mediagen wav OUT.WAV RECIPE SECONDS [RATE BITS CHANNELS]\n"
                     "       tavik-mediagen midi OUT.MID BPM NOTE[/BEATS]...\n"
                     "       tavik-mediagen flc OUT.FLC WIDTH HEIGHT FRAMES SPEED_MS [PALETTE.txt]\n";
    }
    return result;
}
