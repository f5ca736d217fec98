// The readable form of the computer's orders: each kind compiles to the words the game reads,
// faults are refused by the compiler, and the checker finds them again in a compiled scenario.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/harness/fixtureModel.h"
#include "game/model/records/unitLookup.h"
#include "tools/armydata/lib/computerScript.h"

namespace tavik::test {
namespace {

using nlohmann::json;

// Each test case builds its own fixture, so a script compiled or written for one case can't affect
// the next. The lookup lambda keeps this object's address, so build it where it will be used and
// don't move it.
struct ScriptFixture {
    std::unique_ptr<GameModel> owned = std::make_unique<GameModel>();
    // Bound to the object behind owned, so owned must stay declared above it: members are
    // initialised in declaration order.
    GameModel& model = *owned;
    armydata::ComputerScriptContext context;
    ScriptFixture() {
        buildFixtureModel(model);
        model.unit(7).unitClass = classSupply;   // id 207, Axis
        // Gives the scripts one valid division key. A formations or targets list may then mix 1001
        // with single unit ids such as 208, while 1099 matches nothing set up here and is expected
        // to be refused.
        divisionRecord& d = model.block.divisions[0];
        d.key = 1001;
        d.members[0] = 205;
        d.members[1] = 206;
        context.model = &model;
        context.turns = 10;
        // Zero stands for an unknown place, which is how "Nowhere" becomes a fault further down.
        // The three known names give city numbers 1 to 3, the same numbers that appear in the
        // expected words.
        context.cityOfPlace = [](const std::string& p) { return p == "Ardel" ? 1 : p == "Brevin" ? 2 : p == "Corlay" ? 3 : 0; };
        context.slotOfUnit = [this](int id) { return unitSlotOfId(model, id); };
    }
    // Faults in the script's meaning are reported through d, but text that isn't valid JSON makes
    // json::parse throw before the compiler runs.
    std::vector<scenarioRecord> compile(const std::string& text, armydata::Diagnostics& d) {
        std::vector<scenarioRecord> out;
        armydata::compileComputerScript(json::parse(text), context, "test", out, d);
        return out;
    }
};

// The type is given apart from the words although r2 repeats it, because the test checks both the
// type() accessor and the raw word.
struct FormCase {
    const char* source;
    int type;
    std::vector<int> words;   // r0-r9
};

TEST(ScriptForm, EachKindCompilesToTheRecordTheGameReads) {
    // A condition selects a different type: an unconditional posture is 14, one with "while" is
    // 18. In the second case r0 is 1 for US, r1 is 3 for Corlay, r3 is 2 for held by the axis, r4
    // and r5 are turns 2 to 5, r6 is group 3 and r7 is 1 for attack. A front point given as a hex
    // is packed as column times 100 plus row, so [9, 2] becomes 902, while a named place keeps its
    // city number, 3.
    const FormCase cases[] = {
        {R"({"postures": [{"force": "Axis", "group": 2, "posture": "hold", "turns": [1, 6]}]})", 14, {3, 0, 14, 0, 1, 6, 2, 4, 0, 0}},
        {R"({"postures": [{"force": "US", "group": 3, "posture": "attack", "turns": [2, 5], "while": {"place": "Corlay", "held": "axis"}}]})",
         18, {1, 3, 18, 2, 2, 5, 3, 1, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "on": 3, "formations": [1001, 208], "group": 5}]})", 15, {3, 0, 15, 0, 3, 5, 1001, 208, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "formations": [205], "group": 5, "otherwise": 6, "while": {"place": "Brevin", "held": "allied"}}]})",
         16, {3, 2, 16, 1, 5, 6, 205, 0, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "on": 4, "place": "Ardel", "group": 7}]})", 17, {3, 1, 17, 0, 4, 7, 0, 0, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "turns": [1, 9], "while": {"place": "Corlay", "held": "axis"}, "formations": [205], "group": 4}]})",
         19, {3, 3, 19, 2, 1, 9, 4, 205, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "turns": [1, 9], "while": {"place": "Corlay", "held": "axis"}, "place": "Brevin", "group": 4}]})",
         20, {3, 3, 20, 2, 1, 9, 2, 4, 0, 0}},
        {R"({"groupAssignments": [{"force": "Axis", "turns": [1, 9], "while": {"place": "Corlay", "held": "axis"}, "andWhile": {"place": "Brevin", "held": "allied"}, "place": "Ardel", "group": 4}]})",
         13, {3, 3, 13, 2, 1, 9, 2, 1, 1, 4}},
        {R"({"permissions": [{"force": "Axis", "group": 2, "turns": [3, 8]}]})", 26, {3, 2, 26, 0, 3, 8, 0, 0, 0, 0}},
        {R"({"attackPoints": [{"force": "Axis", "group": 2, "hex": [4, 6], "turns": [1, 10]}]})", 21, {3, 0, 21, 0, 1, 10, 2, 4, 6, 0}},
        {R"({"frontPoints": [{"force": "Axis", "group": 3, "turns": [1, 10], "points": [[9, 2], "Corlay"]}]})", 23, {3, 3, 23, 1, 10, 0, 0, 902, 3, 0}},
        // The window words of a support target are never read: they stay 0.
        {R"({"supportTargets": [{"force": "Axis", "supplyUnit": 207, "targets": [206, 1001]}]})", 22, {3, 0, 22, 207, 0, 0, 206, 1001, 0, 0}},
        {R"({"regroupings": [{"force": "Axis", "turns": [2, 4], "from": 3, "to": 8}]})", 25, {3, 0, 25, 0, 2, 4, 0, 0, 3, 8}},
    };
    for (const FormCase& c : cases) {
        ScriptFixture f;
        armydata::Diagnostics d;
        const std::vector<scenarioRecord> out = f.compile(c.source, d);
        ASSERT_TRUE(d.errors.empty()) << c.source << ": " << (d.errors.empty() ? "" : d.errors[0]);
        // Must be an ASSERT, since the lines below read out[0].
        ASSERT_EQ(out.size(), 1u) << c.source;
        EXPECT_EQ(out[0].type(), c.type) << c.source;
        // Compares all ten words, so a stray value in a word the kind leaves at 0 also fails.
        for (int w = 0; w < 10; ++w) EXPECT_EQ(out[0].r[w], c.words[static_cast<size_t>(w)]) << c.source << " word r" << w;
    }
}

TEST(ScriptForm, FaultsAreRefused) {
    // Keep each script to a single fault, since the loop accepts any error and doesn't look at its
    // text. Limits come from the fixture: turn 11 is refused because context.turns is 10, and unit
    // 207 fails in the US order because it is Axis.
    const char* const faults[] = {
        R"({"postures": [{"force": "Axis", "group": 20, "posture": "hold", "turns": [1, 6]}]})",
        R"({"postures": [{"force": "Axis", "group": 2, "posture": "charge", "turns": [1, 6]}]})",
        R"({"postures": [{"force": "Axis", "group": 2, "posture": "hold", "turns": [1, 11]}]})",
        R"({"postures": [{"force": "Axis", "group": 2, "posture": "hold", "turns": [6, 1]}]})",
        R"({"postures": [{"force": "Soviet", "group": 2, "posture": "hold", "turns": [1, 6]}]})",
        R"({"postures": [{"force": "US", "group": 2, "posture": "hold", "turns": [1, 6], "while": {"place": "Nowhere", "held": "axis"}}]})",
        R"({"postures": [{"force": "US", "group": 2, "posture": "hold", "turns": [1, 6], "while": {"place": "Ardel", "held": "neutral"}}]})",
        R"({"groupAssignments": [{"force": "US", "on": 3, "formations": [205], "group": 5}]})",
        R"({"groupAssignments": [{"force": "Axis", "on": 3, "formations": [1099], "group": 5}]})",
        R"({"groupAssignments": [{"force": "Axis", "on": 3, "formations": [2001], "group": 5}]})",
        R"({"attackPoints": [{"force": "Axis", "group": 2, "hex": [40, 40], "turns": [1, 10]}]})",
        R"({"supportTargets": [{"force": "Axis", "supplyUnit": 206, "targets": [205]}]})",
        R"({"supportTargets": [{"force": "US", "supplyUnit": 207, "targets": [201]}]})",
        R"({"frontPoints": [{"force": "Axis", "group": 3, "turns": [1, 10], "points": [[1, 60]]}]})",
        R"({"orders": []})",
    };
    for (const char* source : faults) {
        ScriptFixture f;
        armydata::Diagnostics d;
        const std::vector<scenarioRecord> out = f.compile(source, d);
        EXPECT_FALSE(d.errors.empty()) << source;
        // A refused script must also leave no record behind, not just report an error.
        EXPECT_TRUE(out.empty()) << source;
    }
}

// Writes elements straight into the model's script block, bypassing the compiler, so the checker
// meets values the compiler would have refused.
TEST(ScriptForm, CheckerReadsTheFaultsBackFromTheScenario) {
    ScriptFixture f;
    f.model.state.lastTurn = 10;
    // The first word goes to type, the second to force, and the rest to value from index 0. The
    // order differs from the compiled record: the holding side follows the two turns here, but
    // precedes them in r3.
    auto element = [&f](int n, std::initializer_list<int> words) {
        scriptElement& e = f.model.block.script[n];
        int k = 0;
        for (int w : words) {
            if (k == 0) e.type = static_cast<int16_t>(w);
            else if (k == 1) e.force = static_cast<int16_t>(w);
            else e.value[k - 2] = static_cast<int16_t>(w);
            ++k;
        }
    };
    armydata::Diagnostics clean;
    // A valid element must pass first. The first bad row differs from it only in its group, 25
    // instead of 2, so that word alone accounts for the error.
    element(0, {14, forceAxis, 0, 1, 6, 0, 2, 4});
    armydata::checkComputerScript(f.model, "", clean);
    EXPECT_TRUE(clean.errors.empty()) << (clean.errors.empty() ? "" : clean.errors[0]);

    // Turn 60 is bad because lastTurn is set to 10. In the type 18 rows value[0] is the city and
    // value[3] the side, and group and posture sit one place later than in type 14.
    const std::vector<std::vector<int>> bad = {
        {14, forceAxis, 0, 1, 6, 0, 25, 4},           // group 25
        {14, forceAxis, 0, 1, 60, 0, 2, 4},           // past the last turn
        {18, forceAxis, 55, 1, 6, 2, 0, 2, 4},        // city 55 unused
        {18, forceAxis, 1, 1, 6, 7, 0, 2, 4},         // side 7
        {14, forceAxis, 0, 1, 6, 0, 2, 9},            // posture 9
        {15, forceAxis, 0, 0, 0, 0, 1, 2, 201},       // a U.S. unit in an Axis order
        {21, forceAxis, 0, 1, 6, 0, 2, 40, 40},       // hex off the map
        {22, forceAxis, 206, 0, 0, 0, 205},           // not a supply unit
        {23, forceAxis, 0, 1, 6, 0, 2, 9999},         // point off the map
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        ScriptFixture g;
        g.model.state.lastTurn = 10;
        scriptElement& e = g.model.block.script[0];
        const std::vector<int>& w = bad[i];
        e.type = static_cast<int16_t>(w[0]);
        e.force = static_cast<int16_t>(w[1]);
        for (size_t k = 2; k < w.size(); ++k) e.value[k - 2] = static_cast<int16_t>(w[k]);
        armydata::Diagnostics d;
        armydata::checkComputerScript(g.model, "", d);
        // The case number is the row's index from 0, so case 2 is the row with city 55.
        EXPECT_FALSE(d.errors.empty()) << "case " << i;
    }
}

// Having units in a group isn't enough to draw the warning: group 2 passes in the fixture as
// built, and group 9 doesn't.
TEST(ScriptForm, CheckerWarnsOfAGroupWithUnitsButNoPlace) {
    ScriptFixture f;
    armydata::Diagnostics d;
    f.model.unit(5).aiGroup = 2;
    armydata::checkComputerScript(f.model, "", d);
    // Both checks share d, so it must be empty here for the count of one below to belong to group
    // 9.
    EXPECT_TRUE(d.warnings.empty());
    f.model.unit(6).aiGroup = 9;
    armydata::checkComputerScript(f.model, "", d);
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_NE(d.warnings[0].find("group 9"), std::string::npos);
}

} // namespace
} // namespace tavik::test
