#include "engine/core/netFrame.h"
#include "engine/core/netLaunch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vorn::NetFrameReader;

std::vector<uint8_t> frameOf(int16_t type, int16_t sender, const std::vector<uint8_t>& payload) {
    gameMsg msg{};
    msg.type = type;
    msg.sender = sender;
    std::copy(payload.begin(), payload.end(), msg.payload);
    uint8_t out[vorn::kNetFrameMax];
    const size_t size = vorn::encodeNetFrame(msg, static_cast<int>(payload.size()), out);
    return std::vector<uint8_t>(out, out + size);
}

TEST(NetFrame, EncodesLittleEndianLengthTypeAndSender) {
    const auto frame = frameOf(-2, 0x0102, {0xAA, 0xBB});
    const std::vector<uint8_t> expected = {6, 0, 0xFE, 0xFF, 0x02, 0x01, 0xAA, 0xBB};
    EXPECT_EQ(frame, expected);

    gameMsg msg{};
    uint8_t out[vorn::kNetFrameMax];
    EXPECT_EQ(vorn::encodeNetFrame(msg, xk_NET_PAYLOAD_MAX, out), static_cast<size_t>(vorn::kNetFrameMax));
    EXPECT_EQ(vorn::encodeNetFrame(msg, xk_NET_PAYLOAD_MAX + 1, out), 0u);
    EXPECT_EQ(vorn::encodeNetFrame(msg, -1, out), 0u);
}

TEST(NetFrame, DecodedRecordKeepsItsLengthAndZeroesTheRest) {
    gameMsg msg;
    std::memset(&msg, 0x5A, sizeof msg); // what an older record left behind
    const uint8_t bytes[] = {10, 0, 3, 0, 1, 2, 3};
    EXPECT_EQ(vorn::decodeNetRecord(bytes, sizeof bytes, msg), 3);
    EXPECT_EQ(msg.type, 10);
    EXPECT_EQ(msg.sender, 3);
    EXPECT_EQ(msg.payload[2], 3);
    for (int i = 3; i < xk_NET_PAYLOAD_MAX; ++i) ASSERT_EQ(msg.payload[i], 0) << i;
    EXPECT_EQ(vorn::decodeNetRecord(bytes, 3, msg), -1);
    std::vector<uint8_t> big(xk_NET_RECORD_MAX + 1);
    EXPECT_EQ(vorn::decodeNetRecord(big.data(), big.size(), msg), -1);
}

TEST(NetFrame, ReaderFindsFramesAcrossAnySplit) {
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> payloads;
    for (int n = 0; n < 6; ++n) {
        std::vector<uint8_t> payload(static_cast<size_t>(n * 70), static_cast<uint8_t>(n + 1));
        if (n == 5) payload.resize(xk_NET_PAYLOAD_MAX, 6);
        payloads.push_back(payload);
        const auto frame = frameOf(static_cast<int16_t>(n + 1), 0, payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, size_t{359}, stream.size()}) {
        NetFrameReader reader;
        size_t found = 0;
        for (size_t at = 0; at < stream.size();) {
            const size_t size = std::min(chunk, stream.size() - at);
            size_t used = 0;
            while (used < size) {
                NetFrameReader::Status status;
                used += reader.consume(stream.data() + at + used, size - used, status);
                ASSERT_NE(status, NetFrameReader::Status::Malformed);
                if (status != NetFrameReader::Status::Frame) continue;
                gameMsg msg{};
                const int length = vorn::decodeNetRecord(reader.record(), reader.recordSize(), msg);
                ASSERT_LT(found, payloads.size());
                EXPECT_EQ(msg.type, static_cast<int16_t>(found + 1));
                EXPECT_EQ(length, static_cast<int>(payloads[found].size()));
                EXPECT_TRUE(std::equal(payloads[found].begin(), payloads[found].end(), msg.payload));
                ++found;
            }
            at += size;
        }
        EXPECT_EQ(found, payloads.size()) << "chunk " << chunk;
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(NetFrame, ReaderRefusesLengthsOutsideARecord) {
    struct Case {
        uint8_t low, high;
        bool malformed;
    } cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, false}, {0x64, 1, false}, {0x65, 1, true}, {0xFF, 0xFF, true},
                 {'G', 'E', true}};
    for (const Case& c : cases) {
        NetFrameReader reader;
        const uint8_t header[2] = {c.low, c.high};
        NetFrameReader::Status status;
        EXPECT_EQ(reader.consume(header, 2, status), 2u);
        EXPECT_EQ(status == NetFrameReader::Status::Malformed, c.malformed) << int(c.low) << "," << int(c.high);
        if (c.malformed) {
            EXPECT_EQ(reader.pending(), 0u);
        }
    }
}

TEST(NetLaunch, ParsesEntriesAndRefusesMistakes) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"role=host;port=0;name=Anna", true},
        {"role=join\naddress=127.0.0.1\nport=4000\nname=Bert\nwait=500\n", true},
        {"# comment\r\nrole=guest;address=::1;port=1", true},
        {"role=host;port=65536", false},
        {"role=host;port=-1", false},
        {"role=host;wait=x", false},
        {"role=spectator", false},
        {"address=127.0.0.1;port=5", false},       // no role
        {"role=join;port=5", false},               // no address
        {"role=join;address=127.0.0.1;port=0", false},
        {"role=host;colour=red", false},
        {"role=host;noequals", false},
    };
    for (const Case& c : cases) {
        vorn::NetLaunch launch;
        std::string error;
        EXPECT_EQ(vorn::parseNetLaunch(c.text, launch, &error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    vorn::NetLaunch launch;
    ASSERT_TRUE(vorn::parseNetLaunch("role=join; address = 10.0.0.2 ;port=4000;name=" + std::string(40, 'n') +
                                         ";wait=1500;portfile=/tmp/p",
                                     launch, nullptr));
    EXPECT_FALSE(launch.host);
    EXPECT_EQ(launch.address, "10.0.0.2");
    EXPECT_EQ(launch.port, 4000);
    EXPECT_EQ(launch.name, std::string(31, 'n'));
    EXPECT_EQ(launch.waitMs, 1500);
    EXPECT_EQ(launch.portFile, "/tmp/p");
}

TEST(NetLaunch, EnvironmentNamesAFileOrHoldsTheEntries) {
    unsetenv("VORN_NET_LAUNCH");
    unsetenv("VORN_NET");
    vorn::NetLaunch launch;
    std::string error;
    EXPECT_EQ(vorn::readNetLaunch(launch, &error), 0);

    setenv("VORN_NET", "role=join;address=127.0.0.1;port=77", 1);
    EXPECT_EQ(vorn::readNetLaunch(launch, &error), 1);
    EXPECT_EQ(launch.port, 77);

    // The file wins over the inline entries.
    const auto path = std::filesystem::temp_directory_path() / ("netlaunch-" + std::to_string(getpid()) + ".txt");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("role=host\nport=0\nname=Cara\n", file);
    std::fclose(file);
    setenv("VORN_NET_LAUNCH", path.c_str(), 1);
    EXPECT_EQ(vorn::readNetLaunch(launch, &error), 1);
    EXPECT_TRUE(launch.host);
    EXPECT_EQ(launch.name, "Cara");
    std::filesystem::remove(path);
    EXPECT_EQ(vorn::readNetLaunch(launch, &error), -1);
    EXPECT_FALSE(error.empty());

    unsetenv("VORN_NET_LAUNCH");
    setenv("VORN_NET", "role=nobody", 1);
    EXPECT_EQ(vorn::readNetLaunch(launch, &error), -1);
    unsetenv("VORN_NET");
}

} // namespace
