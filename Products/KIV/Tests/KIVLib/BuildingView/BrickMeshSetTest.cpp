/*
 * Checks how a mesh set turns designs, brick records and stored parts into entries of meshes, and
 * how it passes these on to a render queue. A fake source answers the set's requests with meshes
 * named after what was asked, so comparing names shows which slot, material, decoration and bone
 * placement the set chose. The source's public fields make chosen requests fail, and a recording
 * queue keeps what would have been drawn. Bounds are checked along with the names, since both must
 * stay unchanged when an add fails.
 */
#include "KIVLib/BuildingView/BrickMeshSet.h"

#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickMeshSource.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Has no effect on a render; the tests care about which material object a mesh holds and how many
// references it has.
class FlatMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render*) override {}
    void Unapply(Render*) override {}
};

// A mesh that remembers what it was made for.
class NamedMesh : public Mesh
{
public:
    explicit NamedMesh(std::string what) : name(std::move(what)) {}
    std::string name;
};

// Relies on a new matrix being the identity, so that the result moves and does nothing else.
Matrix3D TranslationBy(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.GetTranslation() = Vector3(x, y, z);
    return matrix;
}

// Designs of a chosen number of slots; writes down every mesh it is asked for.
class FakeMeshSource : public BrickMeshSource
{
public:
    // A design that is not in the slots table is refused, which is how a test asks for an unknown
    // design such as 4242. The box is the same for all designs, one by two by three from the
    // origin, so expected bounds follow from the translation alone.
    bool GetDesign(u32 designID, Design& design) override
    {
        auto found = slots.find(designID);
        if (found == slots.end())
            return false;
        design.slotCount = found->second;
        design.bounds = BoundingBox(0, 0, 0, 1, 2, 3);
        if (designID == kFlexDesign)
        {
            // Two bones a unit apart along x, each with a unit box.
            design.boneCount = 2;
            design.boneTransformations = {Matrix3D(), TranslationBy(1, 0, 0)};
            design.boneBounds = {BoundingBox(0, 0, 0, 1, 1, 1), BoundingBox(0, 0, 0, 1, 1, 1)};
        }
        return true;
    }
    // The name carries the whole request: design 3001, slot 1, material 5 and kind 2 give "3001/1
    // material 5 kind 2".
    RefPointer<Mesh> CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind) override
    {
        if (slot == refusedSlot)
            return nullptr;
        return Make<NamedMesh>(std::to_string(designID) + "/" + std::to_string(slot) + " material " +
                               std::to_string(materialID) + " kind " + std::to_string(kind));
    }
    // Returns null for the missing decoration, which the set is expected to skip, unlike a refused
    // part mesh, which fails the whole add.
    RefPointer<Mesh> CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID) override
    {
        if (decorationID == missingDecoration)
            return nullptr;
        return Make<NamedMesh>(std::to_string(designID) + "/" + std::to_string(slot) + " decoration " +
                               std::to_string(decorationID));
    }

    Material* GetMaterial(u32 materialID, u32 kind) override
    {
        if (materialID == missingMaterial)
            return nullptr;
        return Remember(materials,
                        "material " + std::to_string(materialID) + " kind " + std::to_string(kind));
    }
    // Shares one map with the part materials; the leading word keeps decal 5 and material 5 apart.
    Material* GetDecalMaterial(u32 decorationID) override
    {
        if (decorationID == missingDecoration)
            return nullptr;
        return Remember(materials, "decal " + std::to_string(decorationID));
    }
    // Bone positions go into the name as whole x values, so bones at 10 and 11 in slot 0 read
    // "6000/0 @10 @11" before the material. The decal mesh is left untouched when no decal
    // material is passed, and false means the slot has no geometry.
    bool CreateFlexPartMeshes(u32 designID, u32 slot, const BasicArray<Matrix3D>& bones, Material* material,
                              Material* decal, RefPointer<Mesh>& mesh, RefPointer<Mesh>& decalMesh) override
    {
        if (slot == slotWithoutGeometry)
            return false;
        std::string placed;
        for (const Matrix3D& bone : bones)
            placed += " @" + std::to_string(static_cast<int>(bone.GetTranslation().x));
        const std::string what = std::to_string(designID) + "/" + std::to_string(slot) + placed + " ";
        mesh = Make<NamedMesh>(what + NameOf(material));
        if (decal)
            decalMesh = Make<NamedMesh>(what + NameOf(decal));
        return true;
    }

    static constexpr u32 kFlexDesign = 6000;
    std::map<u32, u32> slots{{3001, 3}, {3003, 1}, {kFlexDesign, 2}};
    // No design in the table has 99 slots, so by default nothing is refused; the two ids below
    // start at 0, which the tests use for "no decoration" and "no colour".
    u32 refusedSlot = 99;
    u32 missingDecoration = 0;
    u32 missingMaterial = 0;
    u32 slotWithoutGeometry = 99;

private:
    // The same name gives back the same object, and the map owns it, so the plain pointers handed
    // out stay valid as long as the source lives. The second map leads from the pointer back to
    // the name, for meshes that receive a material instead of an id.
    Material* Remember(std::map<std::string, RefPointer<Material>>& made, const std::string& name)
    {
        RefPointer<Material>& material = made[name];
        if (!material)
            material = Make<FlatMaterial>();
        names[material.Get()] = name;
        return material.Get();
    }
    std::string NameOf(Material* material) { return names[material]; }

    std::map<std::string, RefPointer<Material>> materials;
    std::map<Material*, std::string> names;
};

// Writes down each add with the operation that took it.
class RecordingQueue : public RenderQueue
{
public:
    // There is no render behind this queue; the overrides below record and do not draw.
    RecordingQueue() : RenderQueue(nullptr, 16) {}

    struct Added
    {
        std::string operation;
        std::string mesh;
        Matrix3D world;
        float depth;
        float alpha;
    };
    void Add(Mesh* mesh, const Matrix3D& world, float depth, s32, float alpha) override
    {
        added.push_back({"Add", Name(mesh), world, depth, alpha});
    }
    void AddFaded(Mesh* mesh, const Matrix3D& world, float depth, s32, float alpha, bool) override
    {
        added.push_back({"AddFaded", Name(mesh), world, depth, alpha});
    }
    // Works for meshes made by the fake source; another kind of mesh would make the cast null and
    // the access invalid.
    static std::string Name(Mesh* mesh) { return dynamic_cast<NamedMesh*>(mesh)->name; }

    std::vector<Added> added;
};

std::vector<std::string> Names(const BrickMeshSet::Entry& entry)
{
    std::vector<std::string> names;
    for (const RefPointer<Mesh>& mesh : entry.meshes)
        names.push_back(RecordingQueue::Name(mesh.Get()));
    return names;
}

// The set is given the address of the source, so the source is declared first and destroyed last.
class BrickMeshSetTest : public ::testing::Test
{
protected:
    FakeMeshSource source;
    BrickMeshSet set{&source};
};

// With {5, 0, 7} slot 1 asks for material 0 and gets 5, while slot 2 keeps 7. With {21} slots 1
// and 2 are past the end of the list and get 21 as well.
TEST_F(BrickMeshSetTest, SlotsWithoutAColourOfTheirOwnTakeTheFirst)
{
    const struct
    {
        const char* name;
        BasicArray<u32> materials;
        std::vector<std::string> expected;
    } cases[] = {
        {"a zero in the middle",
         {5, 0, 7},
         {"3001/0 material 5 kind 1", "3001/1 material 5 kind 1", "3001/2 material 7 kind 1"}},
        {"fewer colours than slots",
         {21},
         {"3001/0 material 21 kind 1", "3001/1 material 21 kind 1", "3001/2 material 21 kind 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrickMeshSet fresh(&source);
        ASSERT_TRUE(fresh.AddDesign(3001, Matrix3D(), c.materials, BasicArray<u32>(), 1));
        EXPECT_EQ(Names(fresh.GetEntries()[0]), c.expected);
    }
}

// The place in the decoration list is the slot number, and place 0 is passed over: {9, 11} gives
// one decoration, 11 on slot 1. Part meshes come first in the entry, decorations after them.
TEST_F(BrickMeshSetTest, DecorationsFromSlotOneOnMissingOnesSkipped)
{
    ASSERT_TRUE(set.AddDesign(3001, Matrix3D(), BasicArray<u32>{5}, BasicArray<u32>{9, 11}, 2));
    EXPECT_EQ(Names(set.GetEntries()[0]),
              (std::vector<std::string>{"3001/0 material 5 kind 2", "3001/1 material 5 kind 2",
                                        "3001/2 material 5 kind 2", "3001/1 decoration 11"}));

    source.missingDecoration = 12;
    ASSERT_TRUE(set.AddDesign(3001, Matrix3D(), BasicArray<u32>{5}, BasicArray<u32>{0, 12, 13}, 2));
    EXPECT_EQ(Names(set.GetEntries()[1]).back(), "3001/2 decoration 13");
    // Three part meshes and decoration 13; the missing 12 leaves no empty place behind.
    EXPECT_EQ(set.GetEntries()[1].meshes.GetSize(), 4u);
}

// The expected bounds come from two unit boxes. By default they start at x 0 and 1 and reach 2;
// moved by 10 they cover 10 to 12; with bones at 0 and 5 they cover 0 to 6.
TEST_F(BrickMeshSetTest, FlexibleDesignsArePlacedByTheirBones)
{
    constexpr u32 kFlex = FakeMeshSource::kFlexDesign;
    const struct
    {
        const char* name;
        BasicArray<Matrix3D> bones;
        std::string firstMesh;
        Vector3 min;
        Vector3 max;
    } cases[] = {
        {"none given: each bone's default", {}, "6000/0 @0 @1 material 5 kind 1", {0, 0, 0}, {2, 1, 1}},
        {"one given: the default shape moved",
         {TranslationBy(10, 0, 0)},
         "6000/0 @10 @11 material 5 kind 1",
         {10, 0, 0},
         {12, 1, 1}},
        {"one per bone",
         {TranslationBy(0, 0, 0), TranslationBy(5, 0, 0)},
         "6000/0 @0 @5 material 5 kind 1",
         {0, 0, 0},
         {6, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrickMeshSet fresh(&source);
        ASSERT_TRUE(fresh.AddFlexDesign(kFlex, c.bones, BasicArray<u32>{5, 0}, BasicArray<u32>{9, 11}, 1));
        const BrickMeshSet::Entry& entry = fresh.GetEntries()[0];
        ASSERT_EQ(Names(entry).size(), 3u) << "two slots and the decal of slot 1";
        EXPECT_EQ(Names(entry)[0], c.firstMesh);
        EXPECT_EQ(Names(entry)[2].substr(Names(entry)[2].size() - 8), "decal 11");
        // The placement is already in the bones given to the meshes, so the entry's own
        // transformation must not move them a second time.
        EXPECT_EQ(entry.transformation.GetTranslation(), Vector3());
        EXPECT_EQ(fresh.GetBounds().min, c.min);
        EXPECT_EQ(fresh.GetBounds().max, c.max);
    }

    // Three transformations for two bones, or a slot without a material: nothing is added.
    EXPECT_FALSE(set.AddFlexDesign(kFlex, {Matrix3D(), Matrix3D(), Matrix3D()}, BasicArray<u32>{5},
                                   BasicArray<u32>(), 1));
    source.missingMaterial = 6;
    // Slot 0 has its material 5, but slot 1 asks for the missing 6, and that one slot is enough to
    // refuse the whole design.
    EXPECT_FALSE(set.AddFlexDesign(kFlex, {}, BasicArray<u32>{5, 6}, BasicArray<u32>(), 1));
    EXPECT_TRUE(set.IsEmpty());

    // A slot without geometry or a decoration without a decal material is left out.
    source.slotWithoutGeometry = 0;
    source.missingDecoration = 11;
    // Slot 0 drops out for want of geometry and slot 1 takes colour 5 from the first place, so a
    // single mesh without a decal remains.
    ASSERT_TRUE(set.AddFlexDesign(kFlex, {}, BasicArray<u32>{5}, BasicArray<u32>{0, 11}, 1));
    EXPECT_EQ(Names(set.GetEntries()[0]), std::vector<std::string>{"6000/1 @0 @1 material 5 kind 1"});
}

// One bone makes a rigid part, placed through the entry's transformation; two bones make a
// flexible one, placed through its meshes.
TEST_F(BrickMeshSetTest, BrickRecordsAndStoredPartsChooseTheFormByTheirBoneCount)
{
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    for (u32 design : {3003u, FakeMeshSource::kFlexDesign})
    {
        RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
        part->designID = design;
        part->materials = {21};
        part->boneTransformations = {Matrix3D()};
        if (design == FakeMeshSource::kFlexDesign)
            part->boneTransformations.Append(TranslationBy(1, 0, 0));
        brick->parts.Append(part);
    }
    RefPointer<PrimitiveElementBrick> record(new PrimitiveElementBrick(brick.Get(), TranslationBy(4, 0, 0)));
    ASSERT_TRUE(set.AddBrickPart(*record, 0, 1));
    ASSERT_TRUE(set.AddBrickPart(*record, 1, 1));
    EXPECT_EQ(set.GetEntries()[0].transformation.GetTranslation(), Vector3(4, 0, 0));
    // The brick's own move is added to the part's bones: 4 + 0 and 4 + 1.
    EXPECT_EQ(Names(set.GetEntries()[1])[0], "6000/0 @4 @5 material 21 kind 1");

    StorageScene2::Part stored(FakeMeshSource::kFlexDesign);
    stored.materials = {23};
    for (float x : {7.0f, 9.0f})
    {
        RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
        bone->transformation = TranslationBy(x, 0, 0);
        stored.bones.Append(bone);
    }
    ASSERT_TRUE(set.AddStoredPart(stored, 0));
    // A stored part has no brick around it, so its bones at 7 and 9 are used as they stand.
    EXPECT_EQ(Names(set.GetEntries()[2])[0], "6000/0 @7 @9 material 23 kind 0");
    // A part without bones stands nowhere.
    stored.bones.Clear();
    EXPECT_FALSE(set.AddStoredPart(stored, 0));
}

// Slot 2 is refused after slots 0 and 1 have got their meshes, so the set must not take over an
// entry or widen its bounds until the last slot has succeeded. A box at x -50 would show up in the
// minimum at once.
TEST_F(BrickMeshSetTest, AFailedAddLeavesTheSetAsItWas)
{
    ASSERT_TRUE(set.AddDesign(3003, TranslationBy(10, 0, 0), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    const BoundingBox before = set.GetBounds();
    EXPECT_FALSE(set.AddDesign(4242, Matrix3D(), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    source.refusedSlot = 2;
    EXPECT_FALSE(set.AddDesign(3001, TranslationBy(-50, 0, 0), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    EXPECT_EQ(set.GetEntries().GetSize(), 1u);
    EXPECT_EQ(set.GetBounds().min, before.min);
    EXPECT_EQ(set.GetBounds().max, before.max);
}

// The first box sets the bounds by itself; had they started at the origin, the minimum x would be
// 0, not 10. The second box covers x -4 to -3 and y -1 to 1, so it lowers the minimum and leaves
// the maximum alone.
TEST_F(BrickMeshSetTest, TheBoundsGrowByEachTransformedBox)
{
    ASSERT_TRUE(set.AddDesign(3003, TranslationBy(10, 0, 0), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    EXPECT_EQ(set.GetBounds().min, Vector3(10, 0, 0));
    EXPECT_EQ(set.GetBounds().max, Vector3(11, 2, 3));
    ASSERT_TRUE(set.AddDesign(3003, TranslationBy(-4, -1, 0), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    EXPECT_EQ(set.GetBounds().min, Vector3(-4, -1, 0));
    EXPECT_EQ(set.GetBounds().max, Vector3(11, 2, 3));
}

// The depth is the squared distance: with the eye at the origin, an entry at (3, 4, 0) gives 9 +
// 16 = 25. Moved down by 4 it stands at (3, 0, 0) and gives 9.
TEST_F(BrickMeshSetTest, HandsItsMeshesToTheQueueWithTheirDistanceFromTheEye)
{
    ASSERT_TRUE(set.AddDesign(3003, TranslationBy(3, 4, 0), BasicArray<u32>{1}, BasicArray<u32>(), 1));
    RecordingQueue queue;
    set.Render(queue, Matrix3D());
    ASSERT_EQ(queue.added.size(), 1u);
    EXPECT_EQ(queue.added[0].operation, "Add");
    EXPECT_FLOAT_EQ(queue.added[0].depth, 25.0f);
    EXPECT_FLOAT_EQ(queue.added[0].alpha, 1.0f);

    // Moved: the key is the moved entry's distance.
    set.RenderAt(queue, Matrix3D(), TranslationBy(0, -4, 0));
    EXPECT_EQ(queue.added[1].world.GetTranslation(), Vector3(3, 0, 0));
    EXPECT_FLOAT_EQ(queue.added[1].depth, 9.0f);

    // Takes the same placement as RenderAt but goes through AddFaded at half alpha. The queue is
    // not cleared between the calls, hence index 2.
    set.RenderAtTranslucent(queue, Matrix3D(), TranslationBy(0, -4, 0));
    EXPECT_EQ(queue.added[2].operation, "AddFaded");
    EXPECT_FLOAT_EQ(queue.added[2].alpha, 0.5f);
    EXPECT_EQ(queue.added[2].world.GetTranslation(), Vector3(3, 0, 0));
}

// Decoration meshes are reached too. Design 3001 has three parts and one decoration, 3003 adds one
// part, and these five meshes plus the test's own pointer make six references.
TEST_F(BrickMeshSetTest, SetMaterialReachesEveryMesh)
{
    ASSERT_TRUE(set.AddDesign(3001, Matrix3D(), BasicArray<u32>{5}, BasicArray<u32>{0, 7}, 1));
    ASSERT_TRUE(set.AddDesign(3003, Matrix3D(), BasicArray<u32>{5}, BasicArray<u32>(), 1));
    RefPointer<FlatMaterial> highlight = Make<FlatMaterial>();
    set.SetMaterial(highlight.Get());
    for (const BrickMeshSet::Entry& entry : set.GetEntries())
    {
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            EXPECT_EQ(mesh->GetMaterial(), highlight.Get());
    }
    EXPECT_EQ(highlight->GetRefCount(), 6);
}

} // namespace
} // namespace VARO
