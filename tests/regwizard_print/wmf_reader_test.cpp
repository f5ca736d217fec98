#include "regwizard/print/wmf/FormTemplates.h"
#include "regwizard/print/wmf/Wmf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace pelreg::wmf;

void Poke32(std::vector<uint8_t>& v, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        v[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> SmallPicture() {
    MetafileWriter w;
    w.SetWindowExt(100, 100);
    const int pen = w.CreatePen(0, 1, 0x0000FF);
    w.Select(pen);
    w.Rectangle(10, 10, 50, 50);
    w.SetTextColor(0x00FF00);
    w.TextOut(5, 60, "Hi");
    return w.Finish(0, 0, 100, 100, 1440);
}

// Records handed to the target, with their function numbers and bytes as played.
struct Recorder : RecordTarget {
    std::vector<std::vector<uint8_t>> records;
    int monochromeCalls = 0;
    int begins = 0;
    void BeginPlay(uint16_t) override { ++begins; }
    void PlayRecord(const RecordView& r) override { records.emplace_back(r.Bytes().begin(), r.Bytes().end()); }
    void ForceMonochrome() override { ++monochromeCalls; }
    void EndPlay() override {}
};

struct TempFile {
    std::string path;
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        path = (std::filesystem::temp_directory_path() / ("wmf_test_" + std::to_string(getpid()) + "_" +
                                                          std::to_string(reinterpret_cast<uintptr_t>(this)) + ".wmf"))
                   .string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(FormTemplates, AreWellFormedPlaceableMetafilesWithTheFormBoundingBoxes) {
    struct Expected {
        int name;
        int right;
        int bottom;
    } cases[] = {{3000, 10460, 3742}, {3001, 10540, 4022}, {3002, 9800, 3821}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = MakeFormTemplate(c.name);
        Metafile m;
        ASSERT_FALSE(ParseMetafile(bytes, m).has_value());
        EXPECT_EQ(m.placeable.left, 0);
        EXPECT_EQ(m.placeable.top, 1);
        EXPECT_EQ(m.placeable.right, c.right);
        EXPECT_EQ(m.placeable.bottom, c.bottom);
        EXPECT_EQ(m.placeable.unitsPerInch, 1439);
        EXPECT_EQ(m.placeable.checksum, PlaceableChecksum(std::span<const uint8_t, 22>(bytes.data(), 22)));
        EXPECT_EQ(m.meta.sizeWords * 2 + 22, bytes.size());
        // Every record fits the declared largest record and the object table is large enough.
        uint16_t live = 0;
        uint16_t peak = 0;
        for (size_t i = 0; i < m.records.size(); ++i) {
            const auto r = m.Record(i);
            EXPECT_LE(r.Size() / 2, m.meta.maxRecordWords);
            const uint16_t f = r.Function();
            if (f == kCreateFontIndirect || f == kCreatePenIndirect || f == kCreateBrushIndirect)
                peak = std::max<uint16_t>(peak, ++live);
            if (f == kDeleteObject)
                --live;
        }
        EXPECT_LE(peak, m.meta.objectCount);
        EXPECT_EQ(m.Record(m.records.size() - 1).Function(), kEof);
    }
    EXPECT_TRUE(MakeFormTemplate(2999).empty());
}

TEST(MetafileParser, RefusesMalformedDataAndLeavesTheOutputAlone) {
    const auto good = SmallPicture();
    const size_t firstRecord = 22 + 18;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"wrong key", [](auto& v) { v[0] ^= 1; }},
        {"shorter than the placeable header", [](auto& v) { v.resize(21); }},
        {"shorter than the metafile header", [](auto& v) { v.resize(30); }},
        {"size zero", [](auto& v) { Poke32(v, 22 + 6, 0); }},
        {"size past the data", [&](auto& v) { Poke32(v, 22 + 6, static_cast<uint32_t>(good.size())); }},
        {"huge size", [](auto& v) { Poke32(v, 22 + 6, 0xFFFFFFFF); }},
        {"record of two words", [&](auto& v) { Poke32(v, firstRecord, 2); }},
        {"record of zero words", [&](auto& v) { Poke32(v, firstRecord, 0); }},
        {"record past the end", [&](auto& v) { Poke32(v, firstRecord, 0x10000); }},
        {"record size overflowing", [&](auto& v) { Poke32(v, firstRecord, 0x80000001u); }},
        {"no end record", [](auto& v) {
             v.resize(v.size() - 6);
             Poke32(v, 22 + 6, static_cast<uint32_t>((v.size() - 22) / 2));
         }},
        {"header size field", [](auto& v) { v[22 + 2] = 8; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.damage(bytes);
        Metafile out;
        out.meta.objectCount = 77;
        auto error = ParseMetafile(bytes, out);
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->message.empty());
        EXPECT_EQ(out.meta.objectCount, 77);
        EXPECT_TRUE(out.records.empty());
    }
}

TEST(MetafileParser, EveryTruncationOfATemplateIsRefused) {
    const auto bytes = MakeFormTemplate(kFormTemplateMiddle);
    for (size_t n = 0; n < bytes.size(); ++n) {
        Metafile m;
        ASSERT_TRUE(ParseMetafile(std::span<const uint8_t>(bytes.data(), n), m).has_value()) << n;
    }
}

TEST(MetafileParser, RecordAccessorsStayInsideTheRecord) {
    const auto bytes = SmallPicture();
    Metafile m;
    ASSERT_FALSE(ParseMetafile(bytes, m));
    const RecordView eof = m.Record(m.records.size() - 1);
    EXPECT_EQ(eof.Size(), 6u);
    EXPECT_TRUE(eof.U16(4).has_value());
    EXPECT_FALSE(eof.U16(5).has_value());
    EXPECT_FALSE(eof.U32(4).has_value());
    EXPECT_FALSE(eof.U16(SIZE_MAX - 1).has_value());
}

TEST(CWmf, ReadsFilesIgnoresTheChecksumAndMakesTheHandleOnce) {
    auto bytes = SmallPicture();
    bytes[20] ^= 0xFF; // checksum
    TempFile file(bytes);
    CWmf wmf;
    wmf.SetFile(file.path.c_str());
    ASSERT_NE(wmf.GetPlaceableHeader(), nullptr);
    EXPECT_EQ(wmf.GetPlaceableHeader()->right, 100);
    ASSERT_NE(wmf.GetMetaHeader(), nullptr);
    EXPECT_EQ(wmf.HandleMadeCount(), 0); // reading the headers makes no handle
    Recorder target;
    EXPECT_GT(wmf.Play(target, false, nullptr), 0);
    EXPECT_GT(wmf.Play(target, false, nullptr), 0);
    EXPECT_EQ(wmf.HandleMadeCount(), 1);
    EXPECT_EQ(target.begins, 2);
    EXPECT_EQ(target.monochromeCalls, 0);
}

TEST(CWmf, RefusesMissingAndForeignSources) {
    CWmf wmf;
    Recorder target;
    EXPECT_EQ(wmf.GetPlaceableHeader(), nullptr);
    EXPECT_EQ(wmf.Play(target, false, nullptr), 0);
    wmf.SetFile("/nonexistent/form.wmf");
    EXPECT_EQ(wmf.GetPlaceableHeader(), nullptr);
    // A standard metafile without the placeable header.
    auto bytes = SmallPicture();
    TempFile plain(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()));
    wmf.SetFile(plain.path.c_str());
    EXPECT_EQ(wmf.GetPlaceableHeader(), nullptr);
    EXPECT_EQ(wmf.Play(target, false, nullptr), 0);
    EXPECT_TRUE(target.records.empty());
    EXPECT_FALSE(wmf.LastError().empty());
    // Good headers over a broken record list: the headers read, the picture does not play.
    Poke32(bytes, 22 + 18, 1);
    TempFile broken(bytes);
    wmf.SetFile(broken.path.c_str());
    EXPECT_NE(wmf.GetPlaceableHeader(), nullptr);
    EXPECT_EQ(wmf.Play(target, false, nullptr), 0);
    EXPECT_TRUE(target.records.empty());
}

TEST(CWmf, AFileSetAfterAResourceForgetsTheResourceAndItsHandle) {
    const auto& resources = BuiltInFormTemplates();
    CWmf wmf;
    wmf.SetResource(&resources, kFormTemplateBottom, "metafile");
    ASSERT_NE(wmf.GetPlaceableHeader(), nullptr);
    EXPECT_EQ(wmf.GetPlaceableHeader()->right, 9800);
    Recorder target;
    ASSERT_GT(wmf.Play(target, false, nullptr), 0);
    TempFile file(SmallPicture());
    wmf.SetFile(file.path.c_str());
    EXPECT_EQ(wmf.GetPlaceableHeader()->right, 100);
    Recorder second;
    ASSERT_GT(wmf.Play(second, false, nullptr), 0);
    EXPECT_EQ(wmf.HandleMadeCount(), 2);
    EXPECT_NE(target.records.size(), second.records.size());
    wmf.SetResource(&resources, 4000, "METAFILE");
    EXPECT_EQ(wmf.GetPlaceableHeader(), nullptr);
}

TEST(CWmf, ColourRecordsGoThroughTheColourHookAndMonochromeIsForcedBeforeEachRecord) {
    struct Inverting : CWmf {
        uint32_t MapColour(uint32_t c) override { return c ^ 0xFFFFFF; }
    } wmf;
    TempFile file(SmallPicture());
    wmf.SetFile(file.path.c_str());
    Recorder target;
    const int played = wmf.Play(target, true, nullptr);
    ASSERT_GT(played, 0);
    EXPECT_EQ(target.monochromeCalls, played);
    Metafile original;
    ASSERT_FALSE(ParseMetafile(SmallPicture(), original));
    ASSERT_EQ(target.records.size(), original.records.size());
    for (size_t i = 0; i < target.records.size(); ++i) {
        const RecordView before = original.Record(i);
        const RecordView after(target.records[i]);
        if (before.Function() == kCreatePenIndirect)
            EXPECT_EQ(*after.U32(12), 0xFFFF00u);
        else if (before.Function() == kSetTextColor)
            EXPECT_EQ(*after.U32(6), 0xFF00FFu);
        else
            EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().end(), target.records[i].begin()));
    }
}

} // namespace
