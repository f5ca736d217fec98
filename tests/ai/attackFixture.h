#pragma once
// The small code-built fixture the computer's attack and advance tests share: Axis to move,
// Allied columns 1-6 and Axis columns 7-12, every hex clear terrain, no rivers, no units until a
// test places them.
#include <initializer_list>

#include "aiTestSupport.h"
#include "game/ai/computerAttacks.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/zones.h"

namespace tavik::test {

// Brevin (5, 6) is city 2, in the Axis group 2; the Allied units placed here aim at it.
inline constexpr int brevin = 2;
inline constexpr int group = 2;

struct AttackFixture {
    ComputerMachine a;
    AttackFixture() {
        buildFixtureModel(*a.model);
        a.installOpponent(1);
        m().state.axis.controller = controllerComputer;
        for (int i = 1; i < unitCount; ++i) {
            unitRecord& u = m().unit(i);
            if (u.hasFlag(unitOnMap)) {
                m().cell(u.hexX, u.hexY).setUnitsInHex(0);
                m().cell(u.hexX, u.hexY).setTopUnit(0);
            }
            u = unitRecord{};
        }
        for (int x = 1; x <= fixtureColumns; ++x) {
            for (int y = 1; y <= fixtureRows; ++y) {
                mapCell& c = m().cell(x, y);
                c.setTerrainClass(1);
                for (int d = 0; d < 6; ++d) c.setHexsideFeature(d, hexsideNone);
            }
        }
        m().state.supportLimit[forceAxis] = 2;
        m().state.airStrike[forceAxis] = 0;
        m().state.combatAircraft[forceAxis] = 0;
    }
    GameModel& m() { return *a.model; }
    ComputerAttacks& atk() { return a.opponent->attacks(); }
    void refresh() {
        rebuildZones(m(), false);
        buildMoveTables(m());
    }
    // An Axis unit of the group (attack `attack` at its step 1), or an Allied one aimed at Brevin
    // (defence `strength`).
    int axis(int slot, HexXY h, int attack, int division = 0) {
        placeFixtureUnit(m(), slot, forceAxis, h.x, h.y);
        unitRecord& u = m().unit(slot);
        u.aiGroup = group;
        u.attack[1] = static_cast<uint8_t>(attack);
        u.formationKey = static_cast<int16_t>(division);
        return slot;
    }
    int allied(int slot, HexXY h, int strength) {
        placeFixtureUnit(m(), slot, forceUS, h.x, h.y);
        unitRecord& u = m().unit(slot);
        u.defence[1] = static_cast<uint8_t>(strength);
        u.aiObjective = brevin;
        return slot;
    }
    void script(int n, int type, std::initializer_list<int> values) {
        scriptElement& e = m().block.script[n];
        e = scriptElement{};
        e.type = static_cast<int16_t>(type);
        e.force = forceAxis;
        int k = 0;
        for (int v : values) e.value[k++] = static_cast<int16_t>(v);
    }
    int posted(int type) const {
        int n = 0;
        for (const RecordingPort::Record& r : a.port.sent) n += r.msg.type == type ? 1 : 0;
        return n;
    }
};

inline HexXY at(int x, int y) { return HexXY{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

} // namespace tavik::test
