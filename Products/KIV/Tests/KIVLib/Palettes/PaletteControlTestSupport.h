/*
 * Sets up a palette control with its scene manager and colour-variant panel over a small brick
 * database, and turns what the control lays out into text that a test can compare. A test builds
 * bags and a palette from (design, colour) pairs, makes the control and reads its grid back
 * through Cells or Item. MakeControl has to come before either of these, since both go through the
 * control it makes. The members are declared in the order they depend on each other, and the
 * destructor detaches the control before they go.
 */
#pragma once

#include "../BuildingView/SceneManagerTestSupport.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "PaletteTestSupport.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/ToggleControl.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace VARO::Testing {

// A plate of its own main group beside the test database's designs.
inline constexpr u32 Plate = 4000;

// The test database with one more design, a palette control on it and a colour-variant
// panel, all on the control kit's fake renderer.
class PaletteControlFixture : public ControlKitFixture
{
protected:
    PaletteControlFixture()
    {
        folder.Write("db/Primitives/4000.xml",
                     PaletteTest::PrimitiveXml(
                         "designname=\"Plate 2x2\" maingroupid=\"9\"",
                         "minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"1.6\" maxY=\"0.3\" maxZ=\"1.6\"", ""));
        // The folder's own database was loaded in its constructor, before design 4000 was on disk,
        // so a second one is loaded over the same files. MakeBag looks designs up in this one, not
        // in folder.Database().
        database = new BrickDatabase(folder.Open("db").Get());
        EXPECT_TRUE(database->Load(false, false));
        scenes = new BrickConnectSceneManager(&host);
        scenes->SetBrickDatabase(database.Get());
        panel = new PaletteMaterialControl(manager.Get(), scenes.Get(), 10, 8);
        EXPECT_TRUE(panel->CreateSkin(manager->GetRootLayer(), nullptr));
    }

    ~PaletteControlFixture() override
    {
        // Runs before the members are released, so the control leaves its parent while the panel,
        // the scene manager and the host still exist. The control is null in a test that did not
        // call MakeControl.
        if (control)
            control->SetParent(nullptr, nullptr);
    }

    // A bag of the brand holding one brick per (design, colour).
    RefPointer<BrickPalette::Bag> MakeBag(std::initializer_list<std::pair<u32, u32>> bricks, u32 quantity = 1,
                                          const char* name = "bag")
    {
        RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
        bag->name = name;
        // The same brand that MakePalette gives its palette.
        bag->brand = static_cast<s32>(KIVBrand);
        // Each pair becomes a brick of one part with one colour, and `quantity` applies to each of
        // them: three pairs with quantity 2 make three AddBrick calls of 2. A design missing from
        // the database fails the expectation in MakeBrick.
        for (const auto& [design, colour] : bricks)
            bag->AddBrick(*PaletteTest::MakeBrick(*database, design, {colour}), quantity, *database);
        return bag;
    }

    RefPointer<BrickPalette> MakePalette(std::initializer_list<RefPointer<BrickPalette::Bag>> bags)
    {
        RefPointer<BrickPalette> made = Make<BrickPalette>(KIVBrand);
        for (const RefPointer<BrickPalette::Bag>& bag : bags)
            made->AddBag(*bag);
        return made;
    }

    // Nine bricks: three colours each of a design of main groups 5, 7 and 9.
    RefPointer<BrickPalette> NineBricks()
    {
        using namespace PaletteTest;
        return MakePalette({MakeBag({{Brick2x4, Red},
                                     {Brick2x4, Blue},
                                     {Brick2x4, Black},
                                     {Slope, Red},
                                     {Slope, Blue},
                                     {Slope, Black},
                                     {Plate, Red},
                                     {Plate, Blue},
                                     {Plate, Black}})});
    }

    // Leaves the control attached to the background and puts no palette in it. A step that fails
    // is reported, but the helper carries on.
    void MakeControl(bool withDividers)
    {
        control = new BrickPaletteControl(manager.Get(), scenes.Get(), panel.Get(), services.skin.Get(),
                                          withDividers);
        EXPECT_TRUE(control->Create(Background(), nullptr, 7, Rect(0, 0, 640, 100), 0, true));
        EXPECT_TRUE(control->Initialize(Vector2(64, 64)));
    }

    // What takes the cells, in order: "d<group>" for a divider, "<design>/<colour>" for an item.
    std::vector<std::string> Cells() const
    {
        // For example, a blue 2x4 brick reads "3001/23" and the divider of main group 9 reads
        // "d9".
        std::vector<std::string> cells;
        for (auto it = control->GetControlsBegin(); it != control->GetControlsEnd(); ++it)
        {
            if (const auto* item = dynamic_cast<const BricksControl*>(it->Get()))
            {
                // The cast is not checked: an item must hold a palette brick that has a part with
                // at least one colour.
                const auto* brick = dynamic_cast<const BrickPalette::Brick*>(item->GetFirstBrick());
                cells.push_back(std::to_string(brick->GetDesignID()) + "/" +
                                std::to_string(brick->GetPart(0)->materials[0]));
                continue;
            }
            // Stays "?" when the control is neither an item nor the divider of one of the four
            // groups asked for, so an unexpected control shows up in the comparison.
            std::string name = "?";
            for (u32 group : {0u, 5u, 7u, 9u})
                if (static_cast<const Control*>(control->GetDivider(group)) == it->Get())
                    name = "d" + std::to_string(group);
            cells.push_back(name);
        }
        return cells;
    }

    // `index` counts within the current bucket and must be in range; the bag stays owned by the
    // palette.
    static const BrickPalette::Bag* BagOf(BrickPalette& palette, u32 index)
    {
        return palette.GetBags(palette.GetCurrentBucket())[index].Get();
    }

    BricksControl* Item(u32 index) const { return control->GetItems()[index].Get(); }

    // Declared first, so the reset runs before the other members are made and once more after they
    // are gone.
    PaletteTest::PaletteStateReset paletteState;
    PaletteTest::PaletteFolder folder;
    RefPointer<BrickDatabase> database;
    FakeSceneManagerHost host;
    RefPointer<BrickConnectSceneManager> scenes;
    RefPointer<PaletteMaterialControl> panel;
    RefPointer<BrickPaletteControl> control;
};

} // namespace VARO::Testing
