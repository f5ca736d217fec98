// The text page's record as the resource compiler writes it: 44 bytes after the type word, in
// the order the engine reads them, with the defaults filled in, and back out through the dump.
#include "tools/datatools/resCompiler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/xcResFile.h"
#include "tests/platform_os/path_test_support.h"

namespace {

using namespace tavik::datatools;

TEST(TextPageRecord, CompilesInTheEnginesFieldOrder) {
    const std::string source =
        "{\"font\": 2, \"face\": \"Arial\", \"height\": 12}\n"
        "{\"screen\": 1, \"stream\": 1, \"width\": 640, \"height\": 480}\n"
        "{\"stream\": 1}\n"
        "{\"element\": \"textPage\", \"id\": 5, \"x\": 10, \"y\": 20, \"width\": 300, \"height\": 200, "
        "\"colour\": 40, \"shadowColour1\": 41, \"font\": 2, \"effect\": 3}\n"
        "{\"element\": 16}\n";
    Diagnostics diag;
    const auto bytes = compileResources({{"test.json", source}}, diag);
    ASSERT_TRUE(bytes) << diag.text();
    const auto dump = dumpResources(*bytes, diag);
    ASSERT_TRUE(dump) << diag.text();
    const auto again = compileResources({{"dump.json", *dump}}, diag);
    ASSERT_TRUE(again) << diag.text();
    EXPECT_EQ(*again, *bytes) << *dump;

    vorn::test::TempRoots temp;
    vorn::test::TempRoots::write(temp.roots.dataDir / "DATA" / "TAVIK.RES", std::string(bytes->begin(), bytes->end()));
    xcResFile res;
    res.xSetName("DATA\\TAVIK.RES");
    ASSERT_EQ(res.xOpen(), 0);
    xcResStream stream;
    ASSERT_EQ(res.xOpenStream(1, &stream), 1);
    EXPECT_EQ(stream.xRecordCount(), 2);
    int32_t fields[12] = {};
    for (int32_t& f : fields) ASSERT_TRUE(stream.xReadInt32(&f));
    // type, id, x, y, width, height, visible, colour, shadow 1, shadow 2, font, effect
    const int32_t expected[12] = {20, 5, 10, 20, 300, 200, 1, 40, 41, 0, 2, 3};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;
    int32_t next = 0;
    ASSERT_TRUE(stream.xReadInt32(&next));
    EXPECT_EQ(next, 16); // the record was exactly 44 bytes
}

} // namespace
