// The movement model's hot paths: the four movement tables are rebuilt after every move and
// combat (goal: under 0.3 ms), and a whole-map flood runs for every path plan, supply trace
// and computer-opponent reach (goal: under 1 ms, and within 1.5 times a plain breadth-first
// pass over the same table from the same start, measured beside it in the same run: each
// BM_...Flood has its BM_...BreadthFirst). The campaign map is read from the data set the
// build made (<build>/gamedata/armydata beside this program's folder).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <benchmark/benchmark.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/model/records/fileBytes.h"
#include "game/model/rules/movement.h"
#include "game/model/files/scenarioFiles.h"

using namespace tavik;

namespace {

// The whole play area with mixed terrain, rivers, roads and some zones of control.
std::unique_ptr<GameModel> fullMap() {
    auto model = std::make_unique<GameModel>();
    model->clear();
    model->state.sideToMove = sideAllied;
    model->state.forceToMove = forceUS;
    for (int x = playMinX; x <= playMaxX; ++x) {
        for (int y = playMinY; y <= playMaxY; ++y) {
            mapCell& c = model->cell(x, y);
            c.setTerrainTile(1);
            c.setTerrainClass(1 + static_cast<unsigned>((x * 7 + y * 3 + x * y) % 7));
            c.setOwner(x < 30 ? sideAllied : sideAxis);
            c.setZoneOfControl(static_cast<unsigned>((x * 5 + y * 11) % 13 == 0 ? 5 : 0));
            if (y % 6 == 0) {
                c.setRoadClass(1 + static_cast<unsigned>(x % 3));
                c.setRoadLinks(0x3F);
            }
            if (x % 10 == 0) c.setHexsideFeature(1, y % 3 == 0 ? 3 : 2);
        }
    }
    return model;
}

// The campaign as loaded at its start, its tables built for the side that opens it; null when
// the data set is not there.
std::unique_ptr<GameModel> campaignMap() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "gamedata" / "armydata";
    if (error || !fs::is_directory(folder, error)) return nullptr;
    MemoryFileStore files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.put(std::string(".\\armydata\\") + entry.path().filename().string(),
                  std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    auto model = std::make_unique<GameModel>();
    model->clear();
    std::strcpy(model->state.scenarioName, "campaign");
    GameDispatcher dispatcher(*model);
    ScenarioLoadReport report;
    if (loadScenario(dispatcher, files, ScenarioLoadOptions{}, &report) != scenarioLoaded) return nullptr;
    buildMoveTables(*model);
    return model;
}

void countReached(benchmark::State& state, const GameModel& model) {
    int reached = 0;
    for (int16_t d : model.rules.movement.distance) reached += d != 0 ? 1 : 0;
    state.counters["hexes"] = reached;
}

// The baseline: from the start, every hex the table lets a step reach is visited once, in
// breadth-first order, and given the distance of the way it was first found by (not the
// shortest), within the step limit and the budget; the distance map is the model's own.
void breadthFirst(GameModel& model, int sx, int sy, int budget, int moveClass) {
    constexpr int8_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr int8_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static int16_t queue[mapCells];
    movementState& m = model.rules.movement;
    const uint8_t(*table)[moveTableBytesPerHex] = m.tables[moveTableOfClass(moveClass)];
    const int limit = noStepLimit;
    budget += floodStartValue;
    std::memset(m.distance, 0, sizeof(m.distance));
    int head = 0;
    int tail = 0;
    const int start = GameModel::cellIndex(sx, sy);
    m.distance[start] = floodStartValue;
    queue[tail++] = static_cast<int16_t>(start);
    while (head < tail) {
        const int index = queue[head++];
        const int d = m.distance[index];
        const uint8_t* bytes = table[index];
        for (int s = 0; s < 8; ++s) {
            const int c = (s & 1) != 0 ? (bytes[s >> 1] & 0x0F) : (bytes[s >> 1] >> 4);
            if (c == 0 || c > limit || d + c > budget) continue;
            const int n = index + dx[s] * mapRows + dy[s];
            if (m.distance[n] != 0) continue;
            m.distance[n] = static_cast<int16_t>(d + c);
            queue[tail++] = static_cast<int16_t>(n);
        }
    }
}

} // namespace

static void BM_BuildMoveTables(benchmark::State& state) {
    auto model = fullMap();
    for (auto _ : state) {
        buildMoveTables(*model);
        benchmark::DoNotOptimize(model->rules.movement.tables[0][100][0]);
    }
}
BENCHMARK(BM_BuildMoveTables)->Unit(benchmark::kMicrosecond);

static void BM_WholeMapFlood(benchmark::State& state) {
    auto model = fullMap();
    buildMoveTables(*model);
    for (auto _ : state) {
        floodFromHex(*model, 30, 25, 10000, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(distanceAt(*model, 1, 1));
    }
    countReached(state, *model);
}
BENCHMARK(BM_WholeMapFlood)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_WholeMapBreadthFirst(benchmark::State& state) {
    auto model = fullMap();
    buildMoveTables(*model);
    for (auto _ : state) {
        breadthFirst(*model, 30, 25, 10000, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(distanceAt(*model, 1, 1));
    }
    countReached(state, *model);
}
BENCHMARK(BM_WholeMapBreadthFirst)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// From the middle of the campaign map, over the whole of it.
static void BM_CampaignFlood(benchmark::State& state) {
    auto model = campaignMap();
    if (model == nullptr) {
        state.SkipWithError("the built data set was not found");
        return;
    }
    for (auto _ : state) {
        floodFromHex(*model, 32, 27, 10000, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(distanceAt(*model, 1, 1));
    }
    countReached(state, *model);
}
BENCHMARK(BM_CampaignFlood)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_CampaignBreadthFirst(benchmark::State& state) {
    auto model = campaignMap();
    if (model == nullptr) {
        state.SkipWithError("the built data set was not found");
        return;
    }
    for (auto _ : state) {
        breadthFirst(*model, 32, 27, 10000, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(distanceAt(*model, 1, 1));
    }
    countReached(state, *model);
}
BENCHMARK(BM_CampaignBreadthFirst)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_PlanPathAcrossTheMap(benchmark::State& state) {
    auto model = fullMap();
    buildMoveTables(*model);
    moveOrder order{};
    order.hexX = 2;
    order.hexY = 2;
    order.moveClass = 0;
    order.stepLimit = noStepLimit;
    order.destX = 60;
    order.destY = 48;
    for (auto _ : state) {
        floodFromHex(*model, 1, 1, 0, 0);   // no cached flood to continue
        benchmark::DoNotOptimize(planStackPath(*model, order, false));
    }
}
BENCHMARK(BM_PlanPathAcrossTheMap)->Unit(benchmark::kMicrosecond);
