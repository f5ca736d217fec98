#pragma once
// Setting up an assault: who defends, who can attack and support, what each side's strength
// is after its modifiers, the odds column and the roll of the results table.
//
// A set-up runs on the attacking machine only and changes nothing the machines share (the
// support-range flag it writes is this machine's own). The garrison marker that stands in
// for a defended hex is placed by the message handlers (messages 15 and 19) on every
// machine; a set-up before the marker is placed counts it as if it stood there.
#include <cstdint>

#include "game/model/records/GameModel.h"
#include "game/model/records/unitLookup.h"

namespace tavik {

class GameDispatcher;

// Garrison markers: kind 1 Allied weak, 2 Allied strong, 3 Axis weak, 4 Axis strong,
// 5 fortified line, with the unit ids of the marker units.
inline constexpr int garrisonMarkerIds[6] = {0, 285, 286, 153, 154, 198};

// The marker kind a target (x, y) of the side not to move calls for; 0 none.
int garrisonMarkerKind(const GameModel& model, int x, int y);
// The marker unit the target calls for, when fewer than 3 units of the side not to move
// stand there and it is not already on the map; 0 otherwise.
int garrisonMarkerToPlace(const GameModel& model, int x, int y);
// Places that marker (on the map, ready, in full defence) and answers its slot, 0 when none.
int placeGarrisonMarker(GameModel& model, int x, int y);
// Takes every garrison marker off (x, y); answers how many.
int removeGarrisonMarkers(GameModel& model, int x, int y);

// Clears the ready flag, the unused flag and the entrenchment: the unit has acted.
void markUnitUsed(unitRecord& unit);

// What the attacking machine keeps beside the record while the assault screen is open.
struct combatSetupRecord {
    int16_t force;              // attacking force
    int16_t supportLimit;       // supporting units that may take part
    int16_t combatAircraft;     // the force's combat aircraft
    int16_t attackerStrength[18];
    int8_t attackerDirection[18];   // direction of its hex from the target
    int16_t attackerDivision[18];   // division index, -1 none
    uint8_t attackerEligible[18];
    int16_t attackerBonus[18];
    int16_t attackerRiverLoss[18];
    int16_t attackerBase[18];        // attack at its step before modifiers
    uint8_t directionCounts[6];     // the direction counts for the shift
    uint8_t directionColumn[6];     // 8 minor river, 9 major river, else 0
    int16_t defenderStrength[3];
    int16_t defenderSteps;          // steps behind the rolls count
    int16_t groupUnits[3];          // the selected stack that opened the assault
};

class CombatSession {
public:
    explicit CombatSession(GameModel& model) : model_(model) {}

    // Starts a set-up for `force` and takes its support limit and combat aircraft.
    void combatSetNationality(int force);
    // The selected stack's units; eligible ones take part when a set-up is made with draw.
    void setAssaultGroup(const int16_t units[3]);
    // Sets up against (x, y): defenders, garrison marker, supporters, attackers, bonuses,
    // rolls count (one percentile roll). `noDraw` leaves every participant switched off.
    void combatSetupAtHex(int x, int y, bool noDraw);
    // The shifted column 0-12 of the participants; also stores it in word 5.
    int combatComputeColumn();
    // Rolls the results table once or twice into words 0-2, 6 and 7; with totals the display
    // words 12-17 are filled too.
    void combatRollResult(bool totals);

    int combatUnitTakesPart(int unit) const;
    int combatMoreSupportAllowed() const;
    // Switches a listed unit in or out (a supporter only while the limit allows); 0 when the
    // unit is not listed or may not change. The column is recomputed.
    int combatToggleParticipant(int unit);
    int combatAnyAttacker() const;
    // Switches in every listed attacker the set-up allows (ready, with attack at its step);
    // answers how many were added. The column is recomputed.
    int addEveryAllowedAttacker();
    // Switches in up to `limit` more supporting units, never past the force's support limit:
    // the shortest range first, of equal ranges the one farther from the target. Answers how
    // many were added. The column is recomputed.
    int addBestSupports(int limit);
    // Aircraft support (word 33) and air strike (word 34), as the assault screen's buttons 3
    // and 4 switch them; refused when the force has nothing to give.
    bool toggleAircraftSupport();
    bool toggleAirStrike();

    // Rolls the table when not yet rolled, allocates the losses and posts message 19. It is the
    // step from setting up to resolving, so it lives with the resolution (combatResolution.cpp):
    // the set-up itself never calls the losses or the resolution.
    bool combatResolveAndSend(GameDispatcher& dispatcher);

    combatResult& combatRecord() { return model_.combat; }
    const combatResult& combatRecord() const { return model_.combat; }
    const combatSetupRecord& combatSetupRecordOf() const { return setup_; }

    // Counting directions among those the taking-part attackers use.
    int countingDirectionsUsed() const;
    // Attack of the taking-part attackers and defence of the defenders, after modifiers.
    int attackTotal() const;
    int defenceTotal() const;
    // The display words 12-14 of `into` (the taking-part attackers' own attack, their division
    // bonus, their loss across rivers) as they stand now; the roll with totals fills them so.
    void attackFigures(combatResult& into) const;

private:
    void addDefender(int slot, int virtualMarker);
    int classifyDirection(int x, int y, int d, uint8_t& column) const;

    GameModel& model_;
    combatSetupRecord setup_{};
};

// Whether an attack from the neighbour of (x, y) in direction d counts for the direction
// shift; `column` becomes 8 for a minor river hexside, 9 for a major one, else 0.
int classifyAttackHexside(const GameModel& model, int x, int y, int d, int& column);

} // namespace tavik
