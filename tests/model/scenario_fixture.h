#pragma once
// The fixture scenario, compiled once from its text sources (tests/fixtures/armydata) into
// memory by the army-data compiler, and small helpers around loading it.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "tools/armydata/lib/armyCompiler.h"

namespace tavik::test {

inline const MemoryFileStore& fixtureFiles() {
    static const MemoryFileStore store = [] {
        MemoryFileStore s;
        armydata::Diagnostics d;
        armydata::compileArmyData(std::string(VORN_SOURCE_DIR) + "/tests/fixtures/armydata", s, d);
        for (const std::string& e : d.errors) ADD_FAILURE() << e;
        return s;
    }();
    return store;
}

inline std::vector<uint8_t>& fileIn(MemoryFileStore& store, const std::string& name) {
    return store.files.at(MemoryFileStore::key(std::string(".\\armydata\\") + name));
}

// A cleared model whose set-up names the fixture scenario.
inline std::unique_ptr<GameModel> modelForFixture() {
    auto m = std::make_unique<GameModel>();
    m->clear();
    std::strcpy(m->state.scenarioName, "fixture");
    return m;
}

inline bool sameBytes(const GameModel& a, const GameModel& b) {
    return std::memcmp(&a, &b, sizeof(GameModel)) == 0;
}

} // namespace tavik::test
