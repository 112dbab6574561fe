/*
 * Holds the kit's own list of operations against a second copy written out here, so that the two
 * can only change together. The test reads the list as an array with a count, turns it into a map
 * from name to status, and compares the maps whole. An entry that is added, lost, renamed or given
 * another status on one side alone makes the comparison fail. Notes are checked only for being
 * present, since their wording is free to change.
 */
#include "Physics/Kit/KitOperations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace VARO {
namespace {

// Short names keep each row of the table below on one line.
constexpr KitOperationStatus Provided = KitOperationStatus::Provided;
constexpr KitOperationStatus Dropped = KitOperationStatus::Dropped;
constexpr KitOperationStatus NotYetBuilt = KitOperationStatus::NotYetBuilt;

// Every operation the physics code calls on its kit, and what our layer does with it.
// Changing a line here is a decision; losing one is a fault.
const std::map<std::string, KitOperationStatus> expected = {
    {"frame created on first use", Dropped},
    {"frame setting cleared", Dropped},
    {"global kit flag cleared", Dropped},
    {"start-up registration", Dropped},
    {"message settings set to 0", Dropped},
    {"message handlers replaced", Provided},
    {"message function", Provided},
    {"universe per physics scene", Provided},
    {"universe added to and removed from the frame", Dropped},
    {"universe virtual setting and flag", Dropped},
    {"gravity", Provided},
    {"automatic sleeping", Provided},
    {"mechanism holding bodies and constraints", Provided},
    {"outside mechanisms installed", NotYetBuilt},
    {"box geometry", Provided},
    {"sphere geometry", Provided},
    {"capsule geometry", Provided},
    {"cylinder geometry", Provided},
    {"height field geometry", Provided},
    {"geometry resized", Provided},
    {"geometry reference count", Provided},
    {"collision geometry placed", Provided},
    {"composite collision geometry", Provided},
    {"collision geometry state", Provided},
    {"collision geometry option switched off", Dropped},
    {"geometry user data", Provided},
    {"part per element", Provided},
    {"part transformation in double precision", Provided},
    {"part velocities", Provided},
    {"part freezing", Provided},
    {"part control mode", Provided},
    {"part mass and damping", Provided},
    {"part user data", Provided},
    {"hinge constraint", Provided},
    {"cylindrical constraint", Provided},
    {"ball and socket constraint", Provided},
    {"motor constraint", Provided},
    {"cone constraint", Provided},
    {"angular one position three constraint", NotYetBuilt},
    {"RPRO constraint", NotYetBuilt},
    {"spring constraint", NotYetBuilt},
    {"linear two constraint", NotYetBuilt},
    {"constraint attachments", Provided},
    {"coordinate control, lock, limits, motor and friction", Provided},
    {"equation relaxation and force limits", Provided},
    {"constraint added, removed and deleted", Provided},
    {"pairwise intersection of two geometries", Provided},
    {"contact penetration", Provided},
    {"universe intersect subscribers", Provided},
    {"line segment intersection", NotYetBuilt},
    {"intersect filter", NotYetBuilt},
    {"pair request contact and group limits", Provided},
    {"assembly update subscriber", NotYetBuilt},
    {"time step", Provided},
    {"collision and dynamics passes with their times", NotYetBuilt},
};

// Changing an operation's status takes two edits, one in the kit's list and one in the table
// above. The names must match to the letter, as they are the keys.
TEST(KitOperationsTest, EveryOperationIsListedOnceWithItsDecision)
{
    // GetAll fills this in with the length of the array it returns. Were it left at 0, the loop
    // would not run and the empty map would fail the last check.
    int count = 0;
    const KitOperation* operations = KitOperations::GetAll(count);
    std::map<std::string, KitOperationStatus> listed;
    for (int i = 0; i < count; ++i)
    {
        // A map keeps only the first entry for a key, so a repeated name would vanish from the
        // comparison. The flag from emplace is false for such a repeat, which is how it gets
        // noticed.
        EXPECT_TRUE(listed.emplace(operations[i].name, operations[i].status).second)
            << "listed twice: " << operations[i].name;
        EXPECT_STRNE(operations[i].note, "") << operations[i].name << " says neither where it lives nor why";
    }
    // Maps are ordered by key, so the order of the kit's list does not matter here.
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace VARO
