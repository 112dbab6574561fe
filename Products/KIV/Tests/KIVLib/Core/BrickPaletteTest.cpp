/*
 * These tests put bags and models into a BrickPalette and check what comes out: the brick sets of
 * its buckets, sort keys, the material grid, lookups and notifications. The fixture creates a
 * palette for KIVBrand and connects a RecordingObserver to it, so the order of the recorded words
 * shows what was announced and when. Buckets are addressed by number throughout: KIV bags land in
 * 0 and 2, Brontel bags in 1 and Quorvik bags in 2. Two tests also change static settings of
 * BrickPalette, which are not tied to one palette object. A last test covers the record made from
 * a scene brick.
 */
#include "KIVLib/Core/BrickPalette.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "../Palettes/PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// Writes down every notification as one word.
class RecordingObserver : public BrickPaletteObserver
{
public:
    void OnBagAdded(const BrickPalette::Bag*) override { events.push_back("bag"); }
    void OnModelAdded(const StorageScene2*) override { events.push_back("model+"); }
    void OnModelRemoved(const StorageScene2*) override { events.push_back("model-"); }
    void OnBrickAdded(const BrickPalette::Brick* brick) override
    {
        events.push_back("brick");
        bricks.push_back(brick);
    }
    void OnPaletteChanged() override { events.push_back("changed"); }

    std::vector<std::string> events;
    // Plain pointers in order of arrival, without ownership. A brick announced several times is
    // listed several times.
    std::vector<const BrickPalette::Brick*> bricks;
};

class BrickPaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        palette = Make<BrickPalette>(KIVBrand);
        observer = new RecordingObserver;
        // Connected before a test adds anything, so the log is complete from the first bag on.
        // Palettes that a test creates for itself are not observed.
        observer->Connect(palette.Get());
    }

    // A bag of that brand holding one brick per (design, colour) with quantity 1.
    RefPointer<BrickPalette::Bag> MakeBag(KIVBrands brand, std::initializer_list<std::pair<u32, u32>> bricks,
                                          const char* itemNos = "")
    {
        RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
        bag->name = "bag";
        bag->brand = static_cast<s32>(brand);
        // An empty list is allowed and gives a bag without bricks, which the grid test uses. All
        // bricks of one bag get the same item numbers.
        for (const auto& [design, colour] : bricks)
        {
            RefPointer<BrickPalette::Brick> brick = MakeBrick(Database(), design, {colour});
            brick->itemNos = itemNos;
            bag->AddBrick(*brick, 1, Database());
        }
        return bag;
    }

    RefPointer<StorageScene2> MakeModel(const char* brand)
    {
        RefPointer<StorageScene2> model = Make<StorageScene2>();
        // With a null brand the model carries no Brand entry at all, which is not the same as an
        // empty one.
        if (brand)
            model->metas.Append(StorageScene2::Meta(String("Brand"), String("name"), String(brand)));
        return model;
    }

    BrickDatabase& Database() { return folder.Database(); }

    // Declared first, so it outlives the folder, the palette and the observer when the fixture is
    // destroyed.
    PaletteStateReset reset;
    PaletteFolder folder;
    RefPointer<BrickPalette> palette;
    RefPointer<RecordingObserver> observer;
};

TEST_F(BrickPaletteTest, BagsLandInTheBucketsOfTheirBrand)
{
    struct Case
    {
        KIVBrands brand;
        std::vector<u32> buckets;
    };
    const Case cases[] = {{KIVBrand, {0, 2}}, {BrontelBrand, {1}}, {QuorvikBrand, {2}}};
    for (const Case& c : cases)
    {
        // A new palette for each case, otherwise the KIV bag of the first case would still be
        // counted in bucket 2 for Quorvik.
        RefPointer<BrickPalette> fresh = Make<BrickPalette>(KIVBrand);
        fresh->AddBag(*MakeBag(c.brand, {{Brick2x4, Red}}));
        for (u32 bucket = 0; bucket < 3; ++bucket)
        {
            const bool expected = std::find(c.buckets.begin(), c.buckets.end(), bucket) != c.buckets.end();
            EXPECT_EQ(fresh->GetBags(bucket).GetSize(), expected ? 1u : 0u) << c.brand << " in " << bucket;
            EXPECT_EQ(fresh->GetBricks(bucket).GetSize(), expected ? 1u : 0u) << c.brand << " in " << bucket;
        }
    }
}

TEST_F(BrickPaletteTest, OnlyTheBrontelBucketTakesColoursOfOneDesignAsOneBrick)
{
    // The KIV bag fills buckets 0 and 2 with two bricks each, since red and white have separate
    // keys there. In bucket 1 the colour is not part of the key, so the same two entries fall
    // together and their quantities add up to 1 + 1 = 2.
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}, {Brick2x4, White}}));
    palette->AddBag(*MakeBag(BrontelBrand, {{Brick2x4, Red}, {Brick2x4, White}}));
    EXPECT_EQ(palette->GetBricks(0).GetSize(), 2u);
    EXPECT_EQ(palette->GetBricks(2).GetSize(), 2u);
    EXPECT_EQ(palette->GetBricks(1).GetSize(), 1u);
    // The Brontel bag counts both colours against its one brick.
    const BrickPalette::Bag& brontel = *palette->GetBags(1)[0];
    EXPECT_EQ(brontel.GetBricks().begin()->second, 2u);
}

TEST_F(BrickPaletteTest, KeysOrderByMainGroupThenSizeThenDesignThenColour)
{
    // The list gives group 7 order number 0 and group 5 order number 1, so group 7 sorts first
    // although its number is higher.
    BrickPalette::MainGroupOrderList().Append(7);
    BrickPalette::MainGroupOrderList().Append(5);
    // Materials 500 and 2000 are beyond the built-in order: their order numbers have three
    // and four digits. Fields that outgrow their usual width must not shift the next ones.
    auto key = [&](u32 design, u32 colour) { return MakeBrick(Database(), design, {colour}); };
    // Written in the expected order, mostly with one field changing from row to row. The checks at
    // the end address rows 8 and 9 by index, so a new row placed before them shifts those numbers.
    RefPointer<BrickPalette::Brick> inOrder[] = {
        key(Slope, Red),      key(Slope, 500),      key(Slope, 2000),     key(SixDigitDesign, Red),
        key(WideDesign, Red), key(Brick2x2, White), key(Brick2x4, White), key(LargeBrick, Red),
        key(HugeBrick, Red),  key(Hose, Red)};
    std::vector<String> keys;
    for (const auto& brick : inOrder)
    {
        String text;
        brick->MakeKey(text, Database(), true);
        keys.push_back(text);
    }
    // Comparing neighbours is enough because the order is transitive. The strict comparison also
    // rules out two bricks sharing a key, which would make the palette treat them as one.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(keys[i - 1], keys[i]) << "brick " << i;
    // A volume of six digits, one of the fields that must not push the following ones out of
    // place.
    EXPECT_FLOAT_EQ(inOrder[8]->GetVolume(), 100000.0f);
    EXPECT_EQ(inOrder[9]->GetMainGroupID(), 0u);
    // Group 0 is not in the list. With two entries at 0 and 1 it gets the number after them, 2,
    // and so sorts behind every listed group.
    EXPECT_EQ(inOrder[9]->GetMainGroupOrder(), 2u);
}

TEST_F(BrickPaletteTest, SortingByNumberPutsEveryBrickUnderGroup201InDesignOrder)
{
    // A static switch, so it applies to every palette and has to be set before the keys are made.
    BrickPalette::sortByIDOnly = true;
    RefPointer<BrickPalette::Brick> slope = MakeBrick(Database(), Slope, {Red});
    RefPointer<BrickPalette::Brick> large = MakeBrick(Database(), Brick2x4, {Red});
    EXPECT_EQ(slope->GetDisplayMainGroup(), 201u);
    String slopeKey;
    String largeKey;
    slope->MakeKey(slopeKey, Database(), true);
    large->MakeKey(largeKey, Database(), true);
    EXPECT_LT(largeKey, slopeKey);
    // The design number is padded to ten digits, 3001 becoming 0000003001. Without the zeros,
    // comparing keys as text would not follow the numeric order. rfind with position 0 tests for
    // the prefix only.
    EXPECT_TRUE(ToStd(largeKey).rfind("0000003001", 0) == 0) << ToStd(largeKey);
}

TEST_F(BrickPaletteTest, AKnownKeyJoinsTheExistingBrickAndTakesItemNumbersOnlyWhenItHasNone)
{
    // The first bag creates the brick without item numbers, the second one supplies "300121", and
    // the third one's "999" is ignored because the brick already has some.
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}}));
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}}, "300121"));
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}}, "999"));
    ASSERT_EQ(palette->GetBricks(0).GetSize(), 1u);
    const BrickPalette::Brick* brick = palette->GetBricks(0).begin()->Get();
    EXPECT_EQ(brick->GetItemNos(), String("300121"));
    // Three announcements for a single brick: the observer is also told when a bag only joins an
    // existing one. The pointer it receives is the palette's brick, not the one built for the bag.
    ASSERT_EQ(observer->bricks.size(), 3u);
    EXPECT_EQ(observer->bricks[2], brick);
    // Every bag of the bucket refers to the one brick.
    for (const auto& bag : palette->GetBags(0))
        EXPECT_EQ(bag->GetBricks().begin()->first.Get(), brick);
}

TEST_F(BrickPaletteTest, HeldNotificationsEndWithOnePaletteChange)
{
    // Begun twice on purpose. The single EndUpdate below must release everything, so the calls are
    // not counted as nested pairs.
    palette->BeginUpdate();
    palette->BeginUpdate();
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}, {Slope, Red}}));
    RefPointer<StorageScene2> model = MakeModel("KIV");
    palette->AddModel(model.Get(), Path());
    palette->OnBrandChanged(KIVBrand);
    palette->RemoveModel(model.Get());
    // Only additions are held back. The brand change and the removal of the model are reported at
    // once, even during the update.
    EXPECT_EQ(observer->events, (std::vector<std::string>{"changed", "model-"}));
    observer->events.clear();
    palette->EndUpdate();
    EXPECT_EQ(observer->events, (std::vector<std::string>{"changed"}));

    observer->events.clear();
    // Notifications are immediate again after the update. Within one bag the bricks are announced
    // before the bag itself.
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x2, Red}}));
    palette->AddModel(MakeModel("KIV").Get(), Path());
    EXPECT_EQ(observer->events, (std::vector<std::string>{"brick", "bag", "model+"}));
}

TEST_F(BrickPaletteTest, BucketsAndBrandsThatAreNotCurrentStayQuiet)
{
    // The palette stands at KIVBrand, so its current bucket is 0. Neither of these bags reaches
    // that bucket, and so nothing is announced.
    palette->AddBag(*MakeBag(QuorvikBrand, {{Brick2x4, Red}}));
    palette->AddBag(*MakeBag(BrontelBrand, {{Brick2x4, Red}}));
    palette->AddModel(MakeModel("Brontel").Get(), Path());
    palette->AddModel(MakeModel(nullptr).Get(), Path());
    EXPECT_TRUE(observer->events.empty());
    // Two models were passed in, but only one is listed.
    EXPECT_EQ(std::distance(palette->GetModelsBegin(), palette->GetModelsEnd()), 1);

    palette->OnBrandChanged(BrontelBrand);
    EXPECT_EQ(palette->GetCurrentBucket(), 1u);
    // The count covers the current bucket only: two bags were added, and one of them is in bucket
    // 1.
    EXPECT_EQ(palette->GetNumberOfBags(), 1u);
    EXPECT_EQ(observer->events, (std::vector<std::string>{"changed"}));
}

TEST_F(BrickPaletteTest, RemovingAModelDeletesItsFileAndReportsAFailedDelete)
{
    folder.Write("models/a.qbz", "x");
    // The path is handed over together with the model, and RemoveModel later deletes the file at
    // that path.
    Path path;
    path.SetFromElement(folder.Open("models").Get());
    ASSERT_TRUE(path.Append(String("a.qbz")));
    RefPointer<StorageScene2> model = MakeModel("KIV");
    palette->AddModel(model.Get(), path);
    EXPECT_TRUE(palette->RemoveModel(model.Get()));
    EXPECT_FALSE(folder.Exists("models/a.qbz"));
    EXPECT_EQ(observer->events.back(), "model-");
    EXPECT_EQ(palette->GetModelsBegin(), palette->GetModelsEnd());

    // A model the palette does not hold: nothing happens.
    observer->events.clear();
    // True means that no delete failed, not that a model was removed, so an unknown model also
    // returns true.
    EXPECT_TRUE(palette->RemoveModel(model.Get()));
    EXPECT_TRUE(observer->events.empty());

    // Its file gone already: the model is forgotten, and the failure reported.
    palette->AddModel(model.Get(), path);
    // The first removal already deleted the file, so this delete must fail. The model has to leave
    // the list and be announced regardless, or it could never be removed.
    EXPECT_FALSE(palette->RemoveModel(model.Get()));
    EXPECT_EQ(palette->GetModelsBegin(), palette->GetModelsEnd());
    EXPECT_EQ(observer->events.back(), "model-");
}

TEST_F(BrickPaletteTest, ModelsKeepTheOrderTheyCameInAndTheirLatestPath)
{
    RefPointer<StorageScene2> first = MakeModel("KIV");
    RefPointer<StorageScene2> second = MakeModel("Quorvik");
    Path one;
    // The db folder only lends an existing directory to build a path from; the test never writes
    // one.qbz.
    one.SetFromElement(folder.Open("db").Get());
    ASSERT_TRUE(one.Append(String("one.qbz")));
    palette->AddModel(second.Get(), Path());
    palette->AddModel(first.Get(), Path());
    // Adding a known model again updates its path and keeps its place: second stays at index 0,
    // and the list still has two entries.
    palette->AddModel(second.Get(), one);
    ASSERT_EQ(std::distance(palette->GetModelsBegin(), palette->GetModelsEnd()), 2);
    EXPECT_EQ(palette->GetModelsBegin()->first.Get(), second.Get());
    EXPECT_EQ(palette->GetModelsBegin()->second.GetName(), String("one.qbz"));
    EXPECT_EQ((palette->GetModelsBegin() + 1)->first.Get(), first.Get());
}

TEST_F(BrickPaletteTest, TheDefaultGridHoldsTheColoursOfTheCurrentBucketUntilABrandBagBringsOne)
{
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}, {Slope, Glass}, {Brick2x2, Steel}}));
    const MaterialGrid& grid = palette->GetMaterialGrid(Database());
    ASSERT_EQ(grid.solidRows.GetSize(), 1u);
    // Red is the only solid colour, yet the row is eight wide, so the remaining cells are there
    // without a colour of their own.
    EXPECT_EQ(grid.solidRows[0].GetSize(), 8u);
    EXPECT_EQ(grid.solidRows[0][0], Red);
    EXPECT_EQ(grid.transparentRows[0][0], Glass);
    EXPECT_EQ(grid.metallicRows[0][0], Steel);
    // A repeated call returns the same object, so callers may compare or keep the reference while
    // the palette lives.
    EXPECT_EQ(&palette->GetMaterialGrid(Database()), &grid);

    // This bag has brandFilter set, but its grid holds nothing except a legacy row. That is not
    // enough to replace the default grid, so Red is still expected first.
    RefPointer<BrickPalette::Bag> legacyOnly = MakeBag(KIVBrand, {});
    legacyOnly->brandFilter = true;
    legacyOnly->materialGrid.AddMaterial(OldBrown, Database());
    legacyOnly->materialGrid.LayOut(8);
    ASSERT_EQ(legacyOnly->materialGrid.legacyRows.GetSize(), 1u);
    palette->AddBag(*legacyOnly);
    EXPECT_EQ(palette->GetMaterialGrid(Database()).solidRows[0][0], Red);

    RefPointer<BrickPalette::Bag> brandBag = MakeBag(KIVBrand, {});
    brandBag->brandFilter = true;
    brandBag->materialGrid.AddMaterial(Blue, Database());
    // Laid out four wide, unlike the default of eight, so the row length below proves that the
    // grid really comes from this bag.
    brandBag->materialGrid.LayOut(4);
    palette->AddBag(*brandBag);
    EXPECT_EQ(palette->GetMaterialGrid(Database()).solidRows[0][0], Blue);
    EXPECT_EQ(palette->GetMaterialGrid(Database()).solidRows[0].GetSize(), 4u);
}

TEST_F(BrickPaletteTest, BrickRecordsFindThePaletteBrickOfTheirColours)
{
    palette->AddBag(*MakeBag(KIVBrand, {{Brick2x4, Red}, {Brick2x4, White}}));
    palette->AddBag(*MakeBag(BrontelBrand, {{Brick2x4, Red}}));
    const BrickPalette::Brick* red = nullptr;
    // Bucket 0 holds two bricks of this design, so the red one is picked by the first material of
    // its first part.
    for (const auto& brick : palette->GetBricks(0))
    {
        if (brick->GetPart(0)->materials[0] == Red)
            red = brick.Get();
    }
    ASSERT_NE(red, nullptr);
    // A separate brick object with equal content: the search goes by key and not by address.
    RefPointer<BrickPalette::Brick> probe = MakeBrick(Database(), Brick2x4, {Red});
    EXPECT_EQ(palette->FindBrick(*probe, Database()), red);

    // The record keeps pointing at the red palette brick while its materials change below. Each
    // lookup must follow the current colours: white finds the other brick, and blue finds none in
    // bucket 0.
    RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(const_cast<BrickPalette::Brick*>(red), Matrix3D());
    EXPECT_EQ(palette->FindSceneBrick(*record, Database()), red);
    record->SetAllMaterials(White);
    const BrickPalette::Brick* white = palette->FindSceneBrick(*record, Database());
    ASSERT_NE(white, nullptr);
    EXPECT_NE(white, red);
    EXPECT_EQ(white->parts[0]->materials[0], White);
    record->SetAllMaterials(Blue);
    EXPECT_EQ(palette->FindSceneBrick(*record, Database()), nullptr);
    // The Brontel bucket knows the design whatever its colour.
    EXPECT_NE(palette->FindSceneBrickForBucket(*record, Database(), 1), nullptr);
}

} // namespace
} // namespace VARO

namespace VARO {
namespace {

// A palette brick of another class, used to show that having some palette brick is not enough for
// a record.
class OtherPaletteBrick : public PaletteBrick
{
public:
    const String& GetItemNos() const override { return itemNos; }
    String itemNos;
};

TEST(SceneBrickRecordTest, OnlyBricksMadeFromThisPalettesBricksAreRecorded)
{
    RefPointer<KIVBrick> brick = Make<KIVBrick>(3001);
    // Three ways to get no record: a scene brick without a palette brick, a null pointer, and a
    // palette brick that is not a BrickPalette::Brick.
    EXPECT_FALSE(RecordSceneBrick(brick.Get()));
    EXPECT_FALSE(RecordSceneBrick(nullptr));
    RefPointer<OtherPaletteBrick> other = Make<OtherPaletteBrick>();
    brick->SetPaletteBrick(other.Get());
    EXPECT_FALSE(RecordSceneBrick(brick.Get()));

    RefPointer<BrickPalette::Brick> paletteBrick = Make<BrickPalette::Brick>();
    paletteBrick->itemNos = "300121";
    brick->SetPaletteBrick(paletteBrick.Get());
    RefPointer<PrimitiveElementBrick> record = RecordSceneBrick(brick.Get());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetPaletteBrick(), paletteBrick.Get());
    // The item numbers were set on the palette brick only, so the scene brick has to pass the
    // question on to it.
    EXPECT_EQ(brick->GetItemNos(), String("300121"));
}

} // namespace
} // namespace VARO
