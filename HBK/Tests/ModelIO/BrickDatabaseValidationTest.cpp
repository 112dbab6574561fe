/*
 * Exercises the check of stored bricks against a brick database, comparing both the returned
 * result and the brick, which is changed in place. Small helpers build a brick from designs,
 * materials and positions, and others flatten it into plain vectors for comparison. Most tests
 * hand such a brick straight to the database loaded by the fixture. The last two go through
 * StoredModelValidator instead, on a StorageScene2 tree, where the parts are shared records that
 * must keep their identity.
 */
#include "AssemblyTestSupport.h"
#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/StoredModelValidator.h"
#include "Connectivity/StorageScene2.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

using Result = BrickDatabase::BrickValidation;
using ViewPart = StoredModelView::Part;

// The placement is a pure shift along x, so a test tells equal designs apart by that one number.
// Each part gets exactly one bone transform.
ViewPart Part(u32 designID, std::vector<u32> materials = {1}, std::vector<u32> decorations = {}, float x = 0.0f)
{
    ViewPart part;
    part.designID = designID;
    for (u32 material : materials)
        part.materials.Append(material);
    for (u32 decoration : decorations)
        part.decorations.Append(decoration);
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, 0.0f, 0.0f));
    part.boneTransforms.Append(placement);
    return part;
}

StoredModelView::Brick Brick(u32 designID, std::vector<ViewPart> parts)
{
    StoredModelView::Brick brick;
    brick.designID = designID;
    for (u32 index = 0; index < parts.size(); ++index)
    {
        // The index is written before validation and travels with the part, so the order
        // afterwards shows where each part came from.
        parts[index].storedIndex = index;
        brick.parts.Append(parts[index]);
    }
    return brick;
}

// The brick's own design comes first: {9100, 3, 7} is brick 9100 with parts 3 and 7.
std::vector<u32> Designs(const StoredModelView::Brick& brick)
{
    std::vector<u32> designs{brick.designID};
    for (const ViewPart& part : brick.parts)
        designs.push_back(part.designID);
    return designs;
}

// Reads as a permutation: {1, 0} means the part stored second now stands first.
std::vector<u32> StoredOrder(const StoredModelView::Brick& brick)
{
    std::vector<u32> order;
    for (const ViewPart& part : brick.parts)
        order.push_back(part.storedIndex);
    return order;
}

std::vector<u32> ToVector(const BasicArray<u32>& values)
{
    return std::vector<u32>(values.begin(), values.end());
}

class BrickDatabaseValidation : public ::testing::Test
{
protected:
    // Takes the brick by non-const reference because a valid brick is rewritten in place.
    Result Validate(StoredModelView::Brick& brick) const { return database->ValidateBrick(brick); }

    AssemblyFolder folder;
    // Must stay below folder: members are initialised in declaration order, and this initialiser
    // calls folder.Load().
    RefPointer<BrickDatabase> database = folder.Load();
};

TEST_F(BrickDatabaseValidation, AliasesBecomeCanonicalDesigns)
{
    StoredModelView::Brick brick = Brick(80, {Part(80)});
    EXPECT_EQ(Validate(brick), Result::Valid);
    EXPECT_EQ(Designs(brick), (std::vector<u32>{8, 8}));

    // As a part, 70 resolves to design 7 in PartsComeInTheRecordsOrder; as the brick's own design
    // it is refused.
    StoredModelView::Brick assemblyPart = Brick(70, {Part(70)});
    EXPECT_EQ(Validate(assemblyPart), Result::UnknownDesign) << "a part of an assembly is no brick of its own";

    StoredModelView::Brick assembly = Brick(9001, {Part(77)});
    EXPECT_EQ(Validate(assembly), Result::Valid) << "one part is accepted whatever the record holds";
    EXPECT_EQ(Designs(assembly), (std::vector<u32>{9000, 1}));
}

// Materials are cut or filled up with 0 to the number of surfaces, while decorations are only cut.
// Design 3 with material {9} and decoration {1} ends with {9, 0, 0} and {1}.
TEST_F(BrickDatabaseValidation, MaterialsAndDecorationsFitTheSurfaces)
{
    struct Case
    {
        u32 design;
        std::vector<u32> materials;
        std::vector<u32> decorations;
        std::vector<u32> expectedMaterials;
        std::vector<u32> expectedDecorations;
    };
    const Case cases[] = {
        {8, {4, 5}, {}, {4}, {}},                   // no decoration faces: one material
        {8, {}, {6}, {0}, {}},                      // a missing material is 0; no decoration fits
        {3, {9}, {1}, {9, 0, 0}, {1}},              // three faces: fewer decorations are left alone
        {3, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3}},
        {5, {1, 2}, {1, 2, 3, 4, 5}, {1, 2}, {1, 2}}, // two faces keep the first two decorations
    };
    for (const Case& c : cases)
    {
        // The brick is design 8 in every case. A single part is accepted whatever the record
        // holds, so the part's design alone decides the expected lists.
        StoredModelView::Brick brick = Brick(8, {Part(c.design, c.materials, c.decorations)});
        EXPECT_EQ(Validate(brick), Result::Valid);
        EXPECT_EQ(ToVector(brick.parts[0].materials), c.expectedMaterials) << c.design;
        EXPECT_EQ(ToVector(brick.parts[0].decorations), c.expectedDecorations) << c.design;
    }
}

TEST_F(BrickDatabaseValidation, PartsComeInTheRecordsOrder)
{
    // The record lists 3 before 7, and 70 stands for 7. Stored as 70, 3, the parts must therefore
    // swap places, and the alias is replaced on the way.
    StoredModelView::Brick reversed = Brick(9100, {Part(70), Part(3)});
    EXPECT_EQ(Validate(reversed), Result::Valid);
    EXPECT_EQ(Designs(reversed), (std::vector<u32>{9100, 3, 7}));
    EXPECT_EQ(StoredOrder(reversed), (std::vector<u32>{1, 0}));
}

TEST_F(BrickDatabaseValidation, AssemblyPartsAreAlignedByThePartMaps)
{
    // Stored in the order 5 (x = 0), 1, 5 (x = 2), 3: sorted by the record, then the part at
    // x = 2 takes the first place of design 5.
    StoredModelView::Brick gear = Brick(9000, {Part(5, {1}, {}, 0.0f), Part(1), Part(5, {1}, {}, 2.0f), Part(3)});
    EXPECT_EQ(Validate(gear), Result::Valid);
    // Sorting by design with equal designs left in stored order would give {1, 3, 0, 2}. The
    // expected {1, 3, 2, 0} shows that the placements decide between the two parts of design 5.
    EXPECT_EQ(StoredOrder(gear), (std::vector<u32>{1, 3, 2, 0}));

    // Designs and counts are the same as above, so only the positions 7 and 8 can make this brick
    // fail.
    StoredModelView::Brick misplaced = Brick(9000, {Part(5, {1}, {}, 7.0f), Part(1), Part(5, {1}, {}, 8.0f), Part(3)});
    EXPECT_EQ(Validate(misplaced), Result::NotAligned);
}

TEST_F(BrickDatabaseValidation, AFailingBrickIsLeftAsItWasRead)
{
    struct Case
    {
        StoredModelView::Brick brick;
        Result expected;
    };
    // The second and fourth bricks begin with a part that would change if results were written
    // part by part: design 80 would become 8 with one material, and design 3 would have {1, 2}
    // filled up to {1, 2, 0}. The fault lies in a later part or in the set as a whole, so nothing
    // may be written before the whole brick has passed.
    const Case cases[] = {
        {Brick(4242, {Part(70)}), Result::UnknownDesign},
        {Brick(80, {Part(80, {1, 2}), Part(4242)}), Result::UnknownPart},
        {Brick(9100, {Part(3), Part(7), Part(7)}), Result::PartCountDiffers},
        {Brick(9100, {Part(3, {1, 2}), Part(3)}), Result::PartsDoNotMatch},
    };
    for (const Case& c : cases)
    {
        // Validation works on a copy, and the brick in the table stays as the reference for the
        // comparisons below.
        StoredModelView::Brick brick = c.brick;
        EXPECT_EQ(Validate(brick), c.expected) << BrickDatabase::GetValidationText(c.expected);
        EXPECT_EQ(Designs(brick), Designs(c.brick));
        EXPECT_EQ(StoredOrder(brick), StoredOrder(c.brick));
        EXPECT_EQ(ToVector(brick.parts[0].materials), ToVector(c.brick.parts[0].materials));
    }
}

// The whole path: a model file read with the version 5 reader, validated in the tree.
TEST_F(BrickDatabaseValidation, ModelTreeIsChangedOnlyWhereBricksAreValid)
{
    const std::string text = ModelText("", BrickText(1, 9100, PartText(10, 70) + PartText(11, 3)) +
                                               BrickText(2, 4242, PartText(12, 3)) +
                                               BrickText(3, 80, "<Part refID=\"13\" designID=\"80\" materials=\"4,5\"/>"));
    RefPointer<StorageScene2> scene = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    ASSERT_TRUE(loader->Read(AString(text.c_str()), *scene, 0));
    // Both records are held before validation so that the pointers can be compared afterwards;
    // equal contents would not prove that they are the same objects.
    const RefPointer<StorageScene2::Part> first = scene->bricks[0]->parts[0];
    const RefPointer<StorageScene2::Part> second = scene->bricks[0]->parts[1];

    Testing::TraceLines trace;
    // The return value counts the bricks that failed: only 4242 out of three.
    EXPECT_EQ(StoredModelValidator::ValidateBricks(*database, *scene), 1u);
    EXPECT_TRUE(trace.Contains("BrickDatabase: Brick 4242 does not match the database: the design is unknown."))
        << trace.Text();

    const StorageScene2::Brick& pair = *scene->bricks[0];
    ASSERT_EQ(pair.parts.GetSize(), 2u);
    EXPECT_EQ(pair.parts[0], second) << "the same part records, reordered";
    EXPECT_EQ(pair.parts[1], first);
    EXPECT_EQ(first->designID, 7u);
    // The link from the part back to its brick must survive the reordering.
    EXPECT_EQ(first->brick, &pair);
    EXPECT_EQ(ToVector(second->materials), (std::vector<u32>{1, 0, 0}));

    EXPECT_EQ(scene->bricks[1]->designID, 4242u);
    // The same design 3 is filled up to {1, 0, 0} in the first brick. Here its single material
    // stays, because the brick around it failed.
    EXPECT_EQ(ToVector(scene->bricks[1]->parts[0]->materials), (std::vector<u32>{1}));

    // This part was written without any bone, and it is still valid and loses its second material.
    const StorageScene2::Brick& boneless = *scene->bricks[2];
    EXPECT_EQ(boneless.designID, 8u);
    EXPECT_EQ(ToVector(boneless.parts[0]->materials), (std::vector<u32>{4}));
}

// An empty reference in the tree gives the same result as a part of unknown design, so the
// validator has to test for null before it reads the part.
TEST_F(BrickDatabaseValidation, NullPartFailsTheBrick)
{
    RefPointer<StorageScene2::Brick> brick = Make<StorageScene2::Brick>();
    brick->designID = 7;
    brick->parts.Append(RefPointer<StorageScene2::Part>());
    EXPECT_EQ(StoredModelValidator::ValidateBrick(*database, *brick), Result::UnknownPart);
}

} // namespace
