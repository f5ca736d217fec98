// Bitmap files are outside input: every size they state is checked against the bytes really there.
#include "regwizard/gdi/Dib.h"
#include "regwizard/ui/Controls.h"
#include "regwizard/ui/Painters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pelreg::gdi {
namespace {

// A small picture: left column red, the rest white.
std::vector<uint8_t> MakeBmp(int bits, int width = 5, int height = 3) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 1, 0, 0);
    cairo_rectangle(cairo, 0, 0, 1, height);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    std::vector<uint8_t> bytes = EncodeBmp(surface, bits, {0xFFFFFF, 0xFF0000});
    cairo_surface_destroy(surface);
    return bytes;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(Dib, ReadsWhatItWritesAtEveryDepth) {
    for (int bits : {1, 4, 8, 24}) {
        const std::vector<uint8_t> bytes = MakeBmp(bits);
        std::string error;
        Dib dib = Dib::FromFileBytes(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(dib.IsValid()) << bits << ": " << error;
        EXPECT_EQ(dib.Width(), 5);
        EXPECT_EQ(dib.Height(), 3);
        EXPECT_EQ(ui::PixelAt(dib.Surface(), 0, 0), Rgb(255, 0, 0)) << bits;
        EXPECT_EQ(ui::PixelAt(dib.Surface(), 4, 2), Rgb(255, 255, 255)) << bits;
    }
}

TEST(Dib, TwentyFourBitPicturesGetTheColourCube) {
    const std::vector<uint8_t> bytes = MakeBmp(24);
    Dib dib = Dib::FromFileBytes(bytes.data(), bytes.size());
    ASSERT_EQ(dib.Palette().size(), 256u);
    EXPECT_EQ(dib.Palette()[9], (32u << 16) | (32u << 8) | 0u);
    EXPECT_EQ(dib.Palette()[64], 64u);
}

TEST(Dib, RefusesDamagedFiles) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"no BM", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"header larger than the file", [](std::vector<uint8_t>& b) { Put32(b, 2, static_cast<uint32_t>(b.size() + 1)); }},
        {"header size below the headers", [](std::vector<uint8_t>& b) { Put32(b, 2, 20); }},
        {"pixels cut off", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); Put32(b, 2, static_cast<uint32_t>(b.size())); }},
        {"info header not 40 bytes", [](std::vector<uint8_t>& b) { Put32(b, 14, 12); }},
        {"huge width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"negative width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0xFFFFFFFB); }},
        {"most negative height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0x80000000); }},
        {"16 bits without a table", [](std::vector<uint8_t>& b) { b[28] = 16; }},
        {"compressed", [](std::vector<uint8_t>& b) { Put32(b, 30, 1); }},
        {"more colours than the depth", [](std::vector<uint8_t>& b) { Put32(b, 46, 3); }},
        {"colour table past the end", [](std::vector<uint8_t>& b) { Put32(b, 46, 0xFFFFFFFF); }},
        {"two planes", [](std::vector<uint8_t>& b) { b[26] = 2; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = MakeBmp(1);
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(Dib::FromFileBytes(bytes.data(), bytes.size(), &error).IsValid()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_FALSE(Dib::FromFileBytes(nullptr, 0).IsValid());
    const uint8_t tiny[] = {'B', 'M'};
    EXPECT_FALSE(Dib::FromFileBytes(tiny, sizeof tiny).IsValid());
}

TEST(Dib, TopDownPicturesAreNotFlipped) {
    std::vector<uint8_t> bytes = MakeBmp(8, 2, 2);
    // Paint the first stored row (the bottom one) red in a bottom-up file, then mark it top-down.
    const size_t pixels = bytes.size() - 8;
    bytes[pixels] = 1;
    bytes[pixels + 1] = 1;
    bytes[pixels + 4] = 0;
    bytes[pixels + 5] = 0;
    Dib bottomUp = Dib::FromFileBytes(bytes.data(), bytes.size());
    Put32(bytes, 22, static_cast<uint32_t>(-2));
    Dib topDown = Dib::FromFileBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(bottomUp.IsValid() && topDown.IsValid());
    EXPECT_EQ(ui::PixelAt(bottomUp.Surface(), 1, 1), Rgb(255, 0, 0));
    EXPECT_EQ(ui::PixelAt(topDown.Surface(), 1, 0), Rgb(255, 0, 0));
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelreg-pictures-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override {
        std::remove((folder + "/REGISTER.BMP").c_str());
        rmdir(folder.c_str());
    }
    void Write(const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder + "/REGISTER.BMP", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string folder;
};

TEST_F(PictureFolder, AFileBesideTheLibraryWinsOverTheBuiltInPicture) {
    const Dib builtIn = ui::LoadWizardPicture("IDB_PLEASE_REGISTER;REGISTER.BMP", folder);
    ASSERT_TRUE(builtIn.IsValid());
    Write(MakeBmp(4, 7, 9));
    const Dib file = ui::LoadWizardPicture("IDB_PLEASE_REGISTER;REGISTER.BMP", folder);
    EXPECT_EQ(file.Width(), 7);
    EXPECT_EQ(file.Height(), 9);
    // Without ";FILE" only the built-in picture is looked at.
    EXPECT_EQ(ui::LoadWizardPicture("IDB_PLEASE_REGISTER", folder).Width(), builtIn.Width());
}

TEST_F(PictureFolder, ADamagedFileFallsBackToTheBuiltInPicture) {
    std::vector<uint8_t> bytes = MakeBmp(1);
    bytes.resize(30);
    Write(bytes);
    const Dib picture = ui::LoadWizardPicture("IDB_PLEASE_REGISTER;REGISTER.BMP", folder);
    EXPECT_TRUE(picture.IsValid());
    EXPECT_NE(picture.Width(), 5);
    EXPECT_FALSE(ui::LoadWizardPicture("IDB_NO_SUCH_PICTURE;NOFILE.BMP", folder).IsValid());
}

TEST(Dib, EveryBuiltInPictureLoads) {
    for (const char* name : {"IDB_PLEASE_REGISTER", "IDB_REGISTER_BY_MAIL", "IDB_REGISTER_LATER", "IDB_CONGRATULATIONS",
                             "IDB_INFORMATION", "IDB_WHAT_HAPPENED", "IDB_SEARCHING", "IDB_SENDING", "IDB_REGISTER_BY_PHONE",
                             "IDB_REGISTER_FOR_BONUS", "IDB_SYSTEM_INFORMATION"}) {
        const Dib picture = ui::LoadWizardPicture(name, "");
        ASSERT_TRUE(picture.IsValid()) << name;
        EXPECT_EQ(picture.BitsPerPixel(), std::string(name) == "IDB_REGISTER_FOR_BONUS" ? 8 : 1) << name;
    }
}

} // namespace
} // namespace pelreg::gdi
