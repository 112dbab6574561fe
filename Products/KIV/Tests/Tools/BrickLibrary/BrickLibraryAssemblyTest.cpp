#include "GeneratedLibrary.h"

#include "BrickLibrary/AssemblyFileWriter.h"
#include "BrickLibrary/BrickAssembly.h"
#include "ConnectionFields/ConnectionResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

class BrickLibraryAssemblyTest : public ::testing::Test
{
protected:
    GeneratedLibrary& library = GeneratedLibrary::Get();
};

// The parts in the order the database keeps them: by design, the parts of one design in
// the order their part maps name them (here: the order the assembly adds them).
std::vector<AssemblyPart> SortedParts(const BrickAssembly& assembly)
{
    std::vector<AssemblyPart> parts(assembly.parts.begin(), assembly.parts.end());
    std::stable_sort(parts.begin(), parts.end(),
                     [](const AssemblyPart& a, const AssemblyPart& b) { return a.designID < b.designID; });
    return parts;
}

bool SamePlace(const Matrix3D& a, const Matrix3D& b)
{
    for (u32 i = 0; i < 16; ++i)
        if (std::abs(a.m[i] - b.m[i]) > 1e-4f)
            return false;
    return true;
}

} // namespace

TEST_F(BrickLibraryAssemblyTest, TheAskedForAssembliesAreShipped)
{
    // Swivels, hinge brick, turntable, shock absorber, wheels with tyres, window with
    // glass, the figure, and the lever, steering wheel and figure halves that the old
    // model files rebuild.
    for (const u32 designID : {73983u, 75101u, 75102u, 74340u, 75103u, 75104u, 75105u, 75106u, 73200u, 76382u,
                               75107u, 73587u, 73081u})
        EXPECT_NE(LibraryCatalog().FindAssembly(designID), nullptr) << designID;
    std::set<u32> numbers;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
        numbers.insert(design.designID);
    for (const BrickAssembly& assembly : LibraryCatalog().GetAssemblies())
    {
        EXPECT_TRUE(numbers.insert(assembly.designID).second)
            << "number " << assembly.designID << " taken twice";
        EXPECT_GE(assembly.parts.GetSize(), 2u) << assembly.designID;
    }
}

// Every assembly file loads into a record whose parts, after the part maps have aligned
// them, stand where the library put them; its name and camera come from its meta records.
TEST_F(BrickLibraryAssemblyTest, EveryAssemblyLoadsAndAligns)
{
    ASSERT_TRUE(library.loaded);
    EXPECT_EQ(library.loadTrace, "");
    for (const BrickAssembly& assembly : LibraryCatalog().GetAssemblies())
    {
        SCOPED_TRACE(assembly.designID);
        const BrickDatabase::Brick* record = library.database->GetBrick(assembly.designID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetDesignName().ToUTF8().GetData(), std::string(assembly.name.GetData()));
        EXPECT_FLOAT_EQ(record->defaultCamera.x, assembly.camera.latitude);
        EXPECT_FLOAT_EQ(record->defaultCamera.y, assembly.camera.longitude);
        EXPECT_EQ(record->assemblyPartMappings.GetSize(), assembly.parts.GetSize() - 1);
        const std::vector<AssemblyPart> expected = SortedParts(assembly);
        ASSERT_EQ(record->parts.GetSize(), expected.size());
        for (u32 i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(record->parts[i].designID, expected[i].designID) << i;
            ASSERT_FALSE(record->parts[i].boneTransforms.IsEmpty());
            EXPECT_TRUE(SamePlace(record->parts[i].boneTransforms[0], expected[i].placement)) << "part " << i;
        }
    }
}

// The figure's two hands are one design: each part map must pick the hand at its own arm.
TEST_F(BrickLibraryAssemblyTest, HandsAreFoundAtTheirOwnArms)
{
    for (const u32 designID : {76382u, 75107u})
    {
        SCOPED_TRACE(designID);
        const BrickDatabase::Brick* record = library.database->GetBrick(designID);
        ASSERT_NE(record, nullptr);
        std::vector<float> handsX;
        for (const BrickDatabase::Part& part : record->parts)
            if (part.designID == 3820)
                handsX.push_back(part.boneTransforms[0].GetTranslation().x);
        ASSERT_EQ(handsX.size(), 2u);
        // The right arm (3818) is mapped first and hangs on the -x side.
        EXPECT_LT(handsX[0], 0.0f);
        EXPECT_GT(handsX[1], 0.0f);
    }
}

// A part of an assembly keeps its primitive but is offered only within its assembly.
TEST_F(BrickLibraryAssemblyTest, PartsOfAssembliesHaveNoRecordOfTheirOwn)
{
    for (const u32 part : {2429u, 2430u, 3679u, 3680u, 44309u, 60601u, 3816u, 3820u})
    {
        EXPECT_TRUE(IsAssemblyPart(LibraryCatalog(), part)) << part;
        EXPECT_NE(library.database->GetPrimitive(part), nullptr) << part;
        EXPECT_EQ(library.database->GetBrick(part), nullptr) << part;
    }
    // The head goes on any torso, so it stays a brick of its own.
    EXPECT_FALSE(IsAssemblyPart(LibraryCatalog(), 3626));
    EXPECT_NE(library.database->GetBrick(3626), nullptr);
    EXPECT_NE(library.database->GetBrick(3001), nullptr);
}

// Every part sits on the part it was placed against: their fields connect, nothing blocks,
// and their volumes stay apart.
TEST_F(BrickLibraryAssemblyTest, PartsOfEveryAssemblyConnectWithoutCollision)
{
    for (const BrickAssembly& assembly : LibraryCatalog().GetAssemblies())
    {
        SCOPED_TRACE(assembly.designID);
        for (u32 i = 1; i < assembly.parts.GetSize(); ++i)
        {
            SCOPED_TRACE(assembly.parts[i].designID);
            const AssemblyPart& part = assembly.parts[i];
            const AssemblyPart& reference = assembly.parts[part.placedOn];
            const Primitive& a = library.GetPrimitive(reference.designID);
            const Primitive& b = library.GetPrimitive(part.designID);
            bool blocked = false;
            EXPECT_FALSE(Connections(a, reference.placement, b, part.placement, &blocked).empty());
            EXPECT_FALSE(blocked);
            EXPECT_FALSE(VolumesOverlap(a, reference.placement, b, part.placement));
        }
    }
}
