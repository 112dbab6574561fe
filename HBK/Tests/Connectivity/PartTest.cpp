/*
 * Checks how a part stores materials and decorations, what it reports when they change, and how it
 * belongs to a brick and a scene. The PartTest cases work on single parts, mostly through
 * RecordingPart, which logs the calls of the change hooks. They set a starting state, clear the
 * log and then make the change under test. The PartInSceneTest cases place one part in a scene and
 * look at which rigid elements are marked as changed, which depends on the scene's tracking
 * switches.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Changes = std::vector<std::pair<bool, u32>>;

// Builds a design with the given number of decoration surfaces. The redirects are a
// comma-separated list with one group number per surface; with no faces the decoration entry is
// left out and the redirects are ignored.
std::string PrimitiveBody(u32 faces, const std::string& redirects)
{
    std::string body = R"(<Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>
      <Connectivity><Simple2DField type="3" width="2" height="2" ty="0.96"/></Connectivity>)";
    if (faces > 0)
        body += "<Decoration faces=\"" + std::to_string(faces) + "\" subMaterialRedirectLookupTable=\"" + redirects +
                "\"/>";
    return body;
}

// A part that records what its hooks were told.
class RecordingPart : public Part
{
public:
    using Part::Part;

    void OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes) override
    {
        // Copied into standard types so that whole calls can be compared with ==.
        Changes copy;
        for (const Pair<bool, u32>& change : changes)
            copy.emplace_back(change.first, change.second);
        materialCalls.push_back(copy);
        // Passed on to the base class, so a recording part still does its usual work on a material
        // change.
        Part::OnMaterialsChanged(changes);
    }
    void OnDecorationsChanged(const BasicArray<u32>& surfaces) override
    {
        // Only recorded: unlike the material hook, this one does not call the base class.
        decorationCalls.emplace_back(surfaces.begin(), surfaces.end());
    }

    std::vector<Changes> materialCalls;
    std::vector<std::vector<u32>> decorationCalls;
};

BasicArray<u32> ToArray(const std::vector<u32>& values)
{
    BasicArray<u32> array;
    for (u32 value : values)
        array.Append(value);
    return array;
}

std::vector<u32> Materials(const Part& part)
{
    return std::vector<u32>(part.GetMaterials().begin(), part.GetMaterials().end());
}

TEST(PartTest, ANewPartHasOneMaterialPerDecorationSurfaceAndAtLeastOne)
{
    // A part without decoration surfaces still needs one material for its body, so 0 faces give 1
    // material, the same as 1 face.
    const struct
    {
        u32 faces;
        u32 materials;
    } cases[] = {{0, 1}, {1, 1}, {4, 4}};
    for (const auto& testCase : cases)
    {
        RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(testCase.faces, "0,"));
        RefPointer<Part> part = Make<Part>(primitive.Get());
        EXPECT_EQ(part->GetNumberOfMaterials(), testCase.materials) << testCase.faces << " faces";
        EXPECT_EQ(part->GetElements().GetSize(), 1u);
        EXPECT_TRUE(part->GetDecorations().IsEmpty());
    }
}

TEST(PartTest, SettingASurfaceFollowsTheRedirectTable)
{
    struct Case
    {
        const char* name;
        u32 faces;
        const char* redirects;
        u32 surface;
        u32 material;
        std::vector<u32> expected;
        bool hookCalled;
    };
    // In the table 0,3,3,2 surfaces 1 and 2 share group 3, so setting surface 1 colours both.
    // Surface 3 is alone in group 2. Surface 0 is in group 0, which changes only the main
    // material, and there material 0 is ignored. An empty table leaves each surface on its own.
    const Case cases[] = {
        {"no table: the surface itself", 4, "", 2, Red, {White, White, Red, White}, true},
        {"a group: every surface of it", 4, "0,3,3,2", 1, Red, {White, Red, Red, White}, true},
        {"a group of one", 4, "0,3,3,2", 3, Red, {White, White, White, Red}, true},
        {"group 0: the main material", 4, "0,3,3,2", 0, Red, {Red, White, White, White}, true},
        {"group 0 and material 0: nothing", 4, "0,3,3,2", 0, 0, {White, White, White, White}, false},
        {"the same material: nothing", 4, "", 2, White, {White, White, White, White}, false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(testCase.faces, testCase.redirects));
        RefPointer<RecordingPart> part = Make<RecordingPart>(primitive.Get());
        part->SetMaterials(BasicArray<u32>{White, White, White, White});
        // Setting the starting materials may call the hook too; only the call under test should
        // count.
        part->materialCalls.clear();
        part->SetSubMaterial(testCase.surface, testCase.material);
        EXPECT_EQ(Materials(*part), testCase.expected);
        EXPECT_EQ(part->materialCalls.size(), testCase.hookCalled ? 1u : 0u);
    }
}

TEST(PartTest, TheChangeRecordsNameSurfacesThatTurnedTransparentOrOpaque)
{
    struct Case
    {
        const char* name;
        std::vector<u32> before;
        std::vector<u32> after;
        std::vector<Changes> expectedCalls;
    };
    // Each call carries one record per surface, changed or not. The first value tells whether the
    // surface switched between opaque and transparent; the second is 256 for one that turned clear
    // and 0 otherwise. Red to grey is still reported, but with false for both surfaces, so the
    // hook being called does not mean that transparency changed.
    const Case cases[] = {
        {"opaque to clear", {Red, Red}, {ClearGlass, Red}, {{{true, 256}, {false, 0}}}},
        {"clear to opaque", {ClearGlass, ClearGlass}, {ClearGlass, White}, {{{false, 0}, {true, 0}}}},
        {"red to grey: changed, not in transparency", {Red, Red}, {Grey, Red}, {{{false, 0}, {false, 0}}}},
        {"the same materials: no call", {Red, White}, {Red, White}, {}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(2, ""));
        RefPointer<RecordingPart> part = Make<RecordingPart>(primitive.Get());
        part->SetMaterials(ToArray(testCase.before));
        part->materialCalls.clear();
        part->SetMaterials(ToArray(testCase.after));
        EXPECT_EQ(part->materialCalls, testCase.expectedCalls);
        EXPECT_EQ(Materials(*part), testCase.after);
    }
}

TEST(PartTest, MaterialZeroInASurfaceReadsAsTheMainMaterial)
{
    RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(3, ""));
    RefPointer<Part> part = Make<Part>(primitive.Get());
    part->SetMaterials(BasicArray<u32>{Red, 0, White});
    // Surface 0 holds the main material, and surface 1 with its 0 falls back to it.
    EXPECT_EQ(part->GetMaterial(0), Red);
    EXPECT_EQ(part->GetMaterial(1), Red);
    EXPECT_EQ(part->GetMaterial(2), White);
}

TEST(PartTest, DecorationsAreCutOrPaddedToTheSurfacesAndOnlyChangesAreReported)
{
    struct Case
    {
        const char* name;
        u32 faces;
        std::vector<u32> before;
        std::vector<u32> after;
        std::vector<u32> expectedDecorations;
        std::vector<std::vector<u32>> expectedCalls;
    };
    // The reported numbers are surfaces, not decorations. Padding {5} to three surfaces reports
    // only surface 0, since the added zeros equal what was there before. Going from {5, 6, 7} to
    // {5, 9, 0} reports 1 and 2, so removing a decoration counts as a change.
    const Case cases[] = {
        {"no surfaces: nothing kept, no call", 0, {}, {5, 6}, {}, {}},
        {"padded with zero", 3, {}, {5}, {5, 0, 0}, {{0}}},
        {"cut to the surfaces", 2, {}, {5, 6, 7}, {5, 6}, {{0, 1}}},
        {"only the changed ones, increasing", 3, {5, 6, 7}, {5, 9, 0}, {5, 9, 0}, {{1, 2}}},
        {"unchanged: no call", 2, {5, 6}, {5, 6}, {5, 6}, {}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(testCase.faces, ""));
        RefPointer<RecordingPart> part = Make<RecordingPart>(primitive.Get());
        part->SetDecorations(ToArray(testCase.before));
        part->decorationCalls.clear();
        part->SetDecorations(ToArray(testCase.after));
        EXPECT_EQ(std::vector<u32>(part->GetDecorations().begin(), part->GetDecorations().end()),
                  testCase.expectedDecorations);
        EXPECT_EQ(part->decorationCalls, testCase.expectedCalls);
        // No case has more than 3 surfaces, so 7 is out of range and reads as no decoration.
        EXPECT_EQ(part->GetDecoration(7), 0u);
    }
}

TEST(PartTest, PartsMoveBetweenBricksKeepingTheOrderOfTheOthers)
{
    RefPointer<Primitive> primitive = MakePrimitive(7000, PrimitiveBody(0, ""));
    RefPointer<Brick> first = Make<Brick>(7000);
    RefPointer<Brick> second = Make<Brick>(7000);
    // The array holds a reference to each part, so a part stays alive while it belongs to no
    // brick.
    RefPointer<Part> parts[3] = {new Part(primitive.Get()), new Part(primitive.Get()), new Part(primitive.Get())};
    for (const RefPointer<Part>& part : parts)
        part->SetBrick(first.Get());
    // Setting a new brick also takes the part out of the old one. The other two move up to places
    // 0 and 1 in their old order.
    parts[0]->SetBrick(second.Get());
    EXPECT_EQ(first->GetNumberOfParts(), 2u);
    EXPECT_EQ(first->GetPart(0), parts[1].Get());
    EXPECT_EQ(first->GetPart(1), parts[2].Get());
    EXPECT_EQ(second->GetPart(0), parts[0].Get());
    EXPECT_EQ(parts[0]->GetBrick(), second.Get());

    // Null takes the part out of its brick without giving it another.
    parts[0]->SetBrick(nullptr);
    EXPECT_EQ(second->GetNumberOfParts(), 0u);
    EXPECT_EQ(parts[0]->GetBrick(), nullptr);
}

// Hiding and materials reach the grid points and, in a tracking scene, the rigid elements.
class PartInSceneTest : public ::testing::Test
{
protected:
    // The part gets its brick and its element before the element is placed. The empty update at
    // the end closes the setup, so that each test opens an update of its own.
    void SetUp() override
    {
        primitive = MakePrimitive(7000, PrimitiveBody(1, ""));
        brick = world.creator->CreateBrick(7000);
        part = world.creator->CreatePart(primitive.Get());
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, Matrix3D()));
        part->SetElement(0, element.Get());
        rigid = world.Place(element.Get());
        world.scene->BeginUpdate();
        world.scene->EndUpdate();
    }

    // Declared first and therefore destroyed last: the part and the brick let go of their objects
    // while the scene still exists.
    SceneWorld world;
    RefPointer<Primitive> primitive;
    RefPointer<Brick> brick;
    RefPointer<Part> part;
    RigidElement* rigid = nullptr;
};

TEST_F(PartInSceneTest, HidingMarksTheRigidElementOnlyWhenTheSceneTracksIt)
{
    for (const bool tracked : {false, true})
    {
        SCOPED_TRACE(tracked ? "tracked" : "not tracked");
        world.scene->trackHiddenChanges = tracked;
        world.scene->BeginUpdate();
        // Flips the state, so the first round hides the brick untracked and the second shows it
        // again with tracking on. Both directions have to reach the part and its element.
        brick->SetHidden(!brick->IsHidden());
        // Read before EndUpdate, while the changes of this update are still listed.
        EXPECT_EQ(world.scene->GetChangedRigidElements().Contains(rigid), tracked);
        world.scene->EndUpdate();
        EXPECT_EQ(part->IsHidden(), brick->IsHidden());
        EXPECT_EQ(part->GetElements()[0]->IsHidden(), brick->IsHidden());
    }
    // Setting the same state again changes nothing.
    world.scene->BeginUpdate();
    // Tracking is still on from the last round of the loop, so the empty list comes from the
    // unchanged state and not from the switch.
    brick->SetHidden(brick->IsHidden());
    EXPECT_TRUE(world.scene->GetChangedRigidElements().IsEmpty());
    world.scene->EndUpdate();
}

TEST_F(PartInSceneTest, MaterialsAndDecorationsMarkTheRigidElementWhenTracked)
{
    // No switch is on yet, so neither change may mark the rigid element.
    world.scene->BeginUpdate();
    part->SetSubMaterial(0, Red);
    part->SetDecorations(BasicArray<u32>{4});
    EXPECT_TRUE(world.scene->GetChangedRigidElements().IsEmpty());
    world.scene->EndUpdate();

    world.scene->trackMaterialChanges = true;
    world.scene->BeginUpdate();
    // The material must differ from the Red set above; setting the same one again would count as
    // no change and mark nothing.
    part->SetSubMaterial(0, White);
    EXPECT_TRUE(world.scene->GetChangedRigidElements().Contains(rigid));
    world.scene->EndUpdate();

    world.scene->trackDecorationChanges = true;
    world.scene->BeginUpdate();
    // Material tracking is still on, but only the decoration changes in this update, so the mark
    // comes from the decoration switch. The value moves from 4 to 5 for the same reason as above.
    part->SetDecorations(BasicArray<u32>{5});
    EXPECT_TRUE(world.scene->GetChangedRigidElements().Contains(rigid));
    world.scene->EndUpdate();
}

TEST_F(PartInSceneTest, BoxesFollowTheElementsWorldPlacement)
{
    BoundingBox box;
    Matrix3D transformation;
    part->GetOrientedBoundingBox(box, transformation);
    // The numbers are those of the bounding box in PrimitiveBody. The element stands at the
    // default placement, so the transformation is the identity and the brick's box has the same
    // corners.
    EXPECT_EQ(box.max, Vector3(0.4f, 0.96f, 0.4f));
    EXPECT_TRUE(transformation.IsIdentity());
    brick->GetBoundingBox(box, true);
    EXPECT_EQ(box.min, Vector3(-0.4f, 0, -0.4f));
    EXPECT_EQ(part->GetScene(), world.scene.Get());
    EXPECT_EQ(brick->GetScene(), world.scene.Get());
}

} // namespace
} // namespace VARO
