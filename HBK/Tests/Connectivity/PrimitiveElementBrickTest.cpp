/*
 * Checks PrimitiveElementBrick, a record of one brick's colours, decorations, bone places and
 * behaviours. A record is made either from a palette brick and a placement, or from a scene brick
 * together with a palette brick. A record made the first way reports the palette brick's materials
 * and decorations until a setter gives it lists of its own, which leaves the palette brick as it
 * was. The last tests cover the order by key and reported colours, by which records serve as map
 * keys, and the stricter IsSameAs.
 */
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/Brick.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/Part.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// A std::vector lets EXPECT_EQ compare whole lists and print them when they differ.
std::vector<u32> ToVector(const BasicArray<u32>& array)
{
    return std::vector<u32>(array.begin(), array.end());
}

BasicArray<u32> ToIndexArray(const std::vector<u32>& values)
{
    BasicArray<u32> array;
    for (u32 value : values)
        array.Append(value);
    return array;
}

Matrix3D Translation(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.SetTranslation(Vector3(x, y, z));
    return matrix;
}

// A palette brick made by hand: parts with materials, decorations and bone layouts.
class FakePaletteBrick : public AbstractPaletteBrick
{
public:
    explicit FakePaletteBrick(const char* keyText) : key(keyText) {}

    // Places bone n at x = n, so two bones lie at 0 and 1 and a mixed-up index shows. The brick
    // keeps a reference to the part, so the returned one stays valid while the brick lives.
    PaletteBrickPart& AddPart(u32 design, const std::vector<u32>& materials,
                              const std::vector<u32>& decorations, u32 bones)
    {
        RefPointer<PaletteBrickPart> part = Make<PaletteBrickPart>();
        part->designID = design;
        part->materials = ToIndexArray(materials);
        part->decorations = ToIndexArray(decorations);
        for (u32 bone = 0; bone < bones; ++bone)
            part->boneTransformations.Append(Translation(static_cast<float>(bone), 0.0f, 0.0f));
        parts.Append(part);
        return *part;
    }

    const String& GetKey() const override { return key; }
    const String& GetItemNos() const override { return itemNos; }
    u32 GetNumberOfParts() override { return parts.GetSize(); }
    PaletteBrickPart* GetPart(u32 index) override { return parts[index].Get(); }
    bool IsFlexible() const override
    {
        // One flexible part makes the whole brick flexible; a brick without parts is not.
        for (const RefPointer<PaletteBrickPart>& part : parts)
        {
            if (part->IsFlexible())
                return true;
        }
        return false;
    }

    String key;
    String itemNos;
    BasicArray<RefPointer<PaletteBrickPart>> parts;
};

// Two parts: design 10 with three surfaces and one decoration surface set, design 20
// with one surface and no decorations; two bones each.
RefPointer<FakePaletteBrick> MakeTwoPartBrick(const char* key = "k")
{
    RefPointer<FakePaletteBrick> brick = Make<FakePaletteBrick>(key);
    brick->AddPart(10, {21, 0, 1}, {0, 7, 0}, 2);
    brick->AddPart(20, {1}, {}, 2);
    return brick;
}

TEST(PrimitiveElementBrickTest, ARecordOfAPaletteBrickReportsItsPartsAtThePlacement)
{
    RefPointer<FakePaletteBrick> palette = MakeTwoPartBrick();
    const Matrix3D placement = Translation(0.0f, 5.0f, 0.0f);
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(palette.Get(), placement);

    EXPECT_FALSE(record->HasOwnMaterials());
    EXPECT_FALSE(record->HasOwnDecorations());
    EXPECT_EQ(ToVector(record->GetPartMaterials(0)), (std::vector<u32>{21, 0, 1}));
    EXPECT_EQ(ToVector(record->GetPartDecorations(0)), (std::vector<u32>{0, 7, 0}));
    EXPECT_EQ(ToVector(record->GetPartMaterials(1)), (std::vector<u32>{1}));
    for (u32 part = 0; part < 2; ++part)
    {
        const BasicArray<Matrix3D>& transformations = record->GetPartTransformations(part);
        ASSERT_EQ(transformations.GetSize(), 2u);
        // Each bone is expected at the placement times its palette matrix: bone 1 at x = 1, raised
        // by 5, comes to (1, 5, 0).
        for (u32 bone = 0; bone < 2; ++bone)
            EXPECT_EQ(transformations[bone], placement * palette->parts[part]->boneTransformations[bone]);
    }
    EXPECT_TRUE(record->IsFlexible());
    // One reference is the local one and the other the record's, which is given back when the
    // record goes.
    EXPECT_EQ(palette->GetRefCount(), 2);
    record = nullptr;
    EXPECT_EQ(palette->GetRefCount(), 1);
}

TEST(PrimitiveElementBrickTest, SettingAllMaterialsFillsEverySurfaceOfEveryPart)
{
    RefPointer<FakePaletteBrick> palette = MakeTwoPartBrick();
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(palette.Get(), Matrix3D());
    // Each own list is as long as the palette part's, so design 10 gets three entries and design
    // 20 gets one.
    record->SetAllMaterials(26);
    EXPECT_EQ(ToVector(record->GetPartMaterials(0)), (std::vector<u32>{26, 26, 26}));
    EXPECT_EQ(ToVector(record->GetPartMaterials(1)), (std::vector<u32>{26}));
    // The palette brick keeps its own colours.
    EXPECT_EQ(ToVector(palette->parts[0]->materials), (std::vector<u32>{21, 0, 1}));
}

TEST(PrimitiveElementBrickTest, ADecorationGivesEveryPartAnOwnList)
{
    RefPointer<FakePaletteBrick> palette = MakeTwoPartBrick();
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(palette.Get(), Matrix3D());
    // Part 1 has no decorations to begin with, so setting slot 3 makes a list of four and fills
    // slots 0 to 2 with 0.
    record->SetPartDecoration(1, 3, 55);
    EXPECT_EQ(ToVector(record->GetPartDecorations(1)), (std::vector<u32>{0, 0, 0, 55}));
    // Part 0 no longer reports the palette's decorations.
    EXPECT_TRUE(record->GetPartDecorations(0).IsEmpty());

    // Part 0 starts from an empty list, which slot 2 stretches to three. Slot 7 is past the end,
    // so clearing it does nothing and does not lengthen the list; clearing slot 2 writes 0 and
    // keeps the length.
    record->SetPartDecoration(0, 2, 9);
    record->ClearPartDecoration(0, 7);
    EXPECT_EQ(ToVector(record->GetPartDecorations(0)), (std::vector<u32>{0, 0, 9}));
    record->ClearPartDecoration(0, 2);
    EXPECT_EQ(ToVector(record->GetPartDecorations(0)), (std::vector<u32>{0, 0, 0}));
}

TEST(PrimitiveElementBrickTest, ACopyHasItsOwnListsAndTheSamePaletteBrick)
{
    RefPointer<FakePaletteBrick> palette = MakeTwoPartBrick();
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(palette.Get(), Matrix3D());
    record->SetAllMaterials(5);
    // Copied between the two colour changes: were the lists shared, the copy would report 6 and
    // not 5.
    RefPointer<PrimitiveElementBrick> copy = Make<PrimitiveElementBrick>(*record);
    record->SetAllMaterials(6);
    EXPECT_EQ(copy->GetPaletteBrick(), palette.Get());
    EXPECT_EQ(ToVector(copy->GetPartMaterials(0)), (std::vector<u32>{5, 5, 5}));
    EXPECT_FALSE(copy->HasOwnDecorations());
    EXPECT_EQ(copy->GetPartTransformations(1).GetSize(), 2u);
}

TEST(PrimitiveElementBrickTest, BehaviourLookupsOutsideTheRecordGiveTheSharedEmptyList)
{
    RefPointer<FakePaletteBrick> palette = MakeTwoPartBrick();
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(palette.Get(), Matrix3D());
    // Kept as references so that their addresses can be compared: one empty list serves a part
    // index and a bone index out of range alike.
    const auto& partList = record->GetPartBehaviors(99);
    const auto& boneList = record->GetBoneBehaviors(0, 99);
    EXPECT_TRUE(partList.IsEmpty());
    EXPECT_EQ(&partList, &boneList);
    EXPECT_TRUE(record->GetBehaviors().IsEmpty());
}

TEST(PrimitiveElementBrickTest, ASceneBrickIsRecordedWithEveryBoneAtItsPlace)
{
    SceneWorld world;
    RefPointer<Primitive> flexible = MakePrimitive(7600, R"(
      <Flex>
        <Bone boneId="0"/><Bone boneId="1"/><Bone boneId="2"/>
      </Flex>
      <Decoration faces="2" subMaterialRedirectLookupTable="1,"/>)");
    RefPointer<Brick> brick(world.creator->CreateBrick(7600));
    RefPointer<Part> part(world.creator->CreatePart(flexible.Get()));
    part->SetBrick(brick.Get());
    part->SetMaterials(ToIndexArray({21, 1}));
    part->SetDecorations(ToIndexArray({0, 11}));
    StorageScene2::Behavior behavior;
    behavior.name = "Wobble";
    BasicArray<StorageScene2::Behavior> behaviors;
    behaviors.Append(behavior);
    brick->LoadBehaviors(behaviors);
    for (u32 bone = 0; bone < 3; ++bone)
    {
        // The bones go to z = 10, 11 and 12, while the palette part has them at x = 0, 1 and 2, so
        // the recorded places can only match if they come from the scene.
        RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(
            flexible.Get(), bone, Translation(0.0f, 0.0f, 10.0f + static_cast<float>(bone))));
        part->SetElement(bone, element.Get());
        // Only the brick and bone 2 get a behaviour, so the checks below can tell the lists of
        // brick, part and bone apart.
        if (bone == 2)
            element->LoadBehaviors(behaviors);
    }
    RefPointer<FakePaletteBrick> palette = Make<FakePaletteBrick>("k");
    // The second colour is 0 here but was set to 1 on the scene part, which shows whose colours
    // the record reports.
    palette->AddPart(7600, {21, 0}, {}, 3);

    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(brick.Get(), palette.Get());
    EXPECT_TRUE(record->HasOwnMaterials());
    EXPECT_EQ(ToVector(record->GetPartMaterials(0)), ToVector(part->GetMaterials()));
    EXPECT_EQ(ToVector(record->GetPartDecorations(0)), (std::vector<u32>{0, 11}));
    const BasicArray<Matrix3D>& transformations = record->GetPartTransformations(0);
    ASSERT_EQ(transformations.GetSize(), 3u);
    for (u32 bone = 0; bone < 3; ++bone)
        EXPECT_EQ(transformations[bone], Translation(0.0f, 0.0f, 10.0f + static_cast<float>(bone)));
    ASSERT_EQ(record->GetBehaviors().GetSize(), 1u);
    EXPECT_EQ(record->GetBehaviors()[0].name, String("Wobble"));
    EXPECT_TRUE(record->GetBoneBehaviors(0, 0).IsEmpty());
    EXPECT_EQ(record->GetBoneBehaviors(0, 2).GetSize(), 1u);
    EXPECT_TRUE(record->GetPartBehaviors(0).IsEmpty());
}

// How two records of one key order and compare, whether their colours are their own or
// the palette brick's.
TEST(PrimitiveElementBrickTest, RecordsOfOneKeyOrderByTheColoursTheyReport)
{
    RefPointer<FakePaletteBrick> palette = Make<FakePaletteBrick>("k");
    palette->AddPart(10, {1, 5}, {}, 1);
    // The same key and colours in another object: the order ignores the difference, IsSameAs does
    // not.
    RefPointer<FakePaletteBrick> twin = Make<FakePaletteBrick>("k");
    twin->AddPart(10, {1, 5}, {}, 1);

    // An empty colour list leaves the record without materials of its own, so it reports the
    // palette's {1, 5}.
    auto record = [&](FakePaletteBrick* brick, std::vector<u32> colours) {
        RefPointer<PrimitiveElementBrick> made = Make<PrimitiveElementBrick>(brick, Matrix3D());
        if (!colours.empty())
        {
            // This has to come first, because it gives the record its own list. Without it the
            // write below would land in the palette brick's list and change the colours of other
            // records that read them. For {1, 7} the list is first {1, 1} and then {1, 7}.
            made->SetAllMaterials(colours[0]);
            // The record has no setter for one surface; its own list is writable memory.
            const_cast<BasicArray<u32>&>(made->GetPartMaterials(0))[1] = colours[1];
        }
        return made;
    };
    struct Case
    {
        const char* name;
        std::vector<u32> a;
        std::vector<u32> b;
        // When this and bFirst are both false, neither record comes before the other, and a map
        // takes them for one key.
        bool aFirst;
        bool bFirst;
        bool same;
    };
    // What counts is the reported list, compared from the first surface on: the palette's {1, 5}
    // ties with an own {1, 7} at 1 and comes first because 5 is less than 7.
    const Case cases[] = {
        {"both from the palette", {}, {}, false, false, true},
        {"own lists, second colour decides", {1, 5}, {1, 7}, true, false, false},
        {"own lists, equal", {1, 7}, {1, 7}, false, false, true},
        {"palette against own equal to it", {}, {1, 5}, false, false, true},
        {"own equal to the palette against palette", {1, 5}, {}, false, false, true},
        {"palette against a larger own list", {}, {1, 7}, true, false, false},
        {"a larger own list against the palette", {1, 7}, {}, false, true, false},
    };
    PrimitiveElementBrick::BrickLess less;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefPointer<PrimitiveElementBrick> a = record(palette.Get(), c.a);
        RefPointer<PrimitiveElementBrick> b = record(palette.Get(), c.b);
        EXPECT_EQ(less(a.Get(), b.Get()), c.aFirst);
        EXPECT_EQ(less(b.Get(), a.Get()), c.bFirst);
        EXPECT_EQ(a->IsSameAs(*b), c.same);
        EXPECT_EQ(b->IsSameAs(*a), c.same);
        // Another palette brick object of the same key is never the same brick.
        RefPointer<PrimitiveElementBrick> other = record(twin.Get(), c.b);
        EXPECT_FALSE(a->IsSameAs(*other));
        EXPECT_EQ(less(a.Get(), other.Get()), c.aFirst);
    }
}

TEST(PrimitiveElementBrickTest, KeysDecideBeforeColoursAndNullNeverOrders)
{
    RefPointer<FakePaletteBrick> first = Make<FakePaletteBrick>("a");
    first->AddPart(10, {9}, {}, 1);
    RefPointer<FakePaletteBrick> second = Make<FakePaletteBrick>("b");
    second->AddPart(10, {1}, {}, 1);
    RefPointer<PrimitiveElementBrick> a = Make<PrimitiveElementBrick>(first.Get(), Matrix3D());
    RefPointer<PrimitiveElementBrick> b = Make<PrimitiveElementBrick>(second.Get(), Matrix3D());
    // By colour, 99 against 1 would put this record last; it still comes first because its key
    // does.
    a->SetAllMaterials(99);
    PrimitiveElementBrick::BrickLess less;
    EXPECT_TRUE(less(a.Get(), b.Get()));
    EXPECT_FALSE(less(b.Get(), a.Get()));
    EXPECT_FALSE(less(nullptr, a.Get()));
    EXPECT_FALSE(less(a.Get(), nullptr));

    BasicMap<RefPointer<PrimitiveElementBrick>, u32, PrimitiveElementBrick::BrickLess> counts;
    ++counts[a];
    ++counts[b];
    // The copy has the key and colours of a, so it finds that entry and raises it to 2, and the
    // map stays at two entries.
    ++counts[Make<PrimitiveElementBrick>(*a)];
    EXPECT_EQ(counts.GetSize(), 2u);
    EXPECT_EQ(counts[a], 2u);
}

} // namespace
} // namespace VARO
