#pragma once

#include "Base/Key.h"
#include "Base/MainUpdater.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {

// Four bricks named by letters: A and B a red stack of 2x4 bricks (B on A), C a steel 2x4
// brick to the right, D a red tile to the left; the click-and-stick tool that selection
// tools hand bricks to; a default tool; the view holding the keyboard focus.
class LetteredBricksFixture : public ToolFixture
{
protected:
    explicit LetteredBricksFixture(const char* name) : ToolFixture(name) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        bricks['A'] = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        bricks['B'] = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
        bricks['C'] = PutBrick(Brick2x4, Translation(Vector3(2.5f, 0.0f, 0.0f)), SmallLibrary::kSteel);
        bricks['D'] = PutBrick(Tile, Translation(Vector3(-2.5f, 0.0f, 0.0f)));
        // Placed bricks know their palette brick, which copies are made from.
        for (const auto& [letter, brick] : bricks)
            GivePaletteBrick(brick.Get());
        view->RebuildSceneMeshes();
        manager->SetBrickConnect(creator.Get());
        manager->SetSceneControl(view.Get());
        manager->SetDefaultTool(defaultTool.Get());
        clickStick = Make<ClickStickTool>(manager.Get());
        ASSERT_TRUE(clickStick->Initialize(manager->GetRender()));
        ASSERT_TRUE(view->SetFocus(true));
        MoveTo(Vector2(1.0f, 1.0f));
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        for (const RefPointer<BrickConnectSceneControlTool>& tool : made)
            tool->FinalRelease();
        clickStick->FinalRelease();
        ToolFixture::TearDown();
    }

    // Keeps the tool for the teardown and makes it current.
    template <class ToolType> RefPointer<ToolType> Use(ToolType* created)
    {
        RefPointer<ToolType> tool(created);
        made.push_back(RefPointer<BrickConnectSceneControlTool>(tool.Get()));
        Attach(tool.Get());
        return tool;
    }

    static void GivePaletteBrick(Brick* brick)
    {
        auto* placed = dynamic_cast<KIVBrick*>(brick);
        ASSERT_NE(placed, nullptr);
        const RefPointer<BrickPalette::Brick> paletteBrick = Make<BrickPalette::Brick>();
        paletteBrick->designID = static_cast<s32>(brick->GetDesignID());
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            const RefPointer<BrickPalette::Part> entry = Make<BrickPalette::Part>();
            entry->designID = part->GetDesignID();
            entry->materials = part->GetMaterials();
            entry->boneTransformations.Append(Matrix3D());
            paletteBrick->parts.Append(entry);
        }
        placed->SetPaletteBrick(paletteBrick.Get());
    }

    Brick* BrickOf(char letter) { return bricks[letter].Get(); }
    Part* PartOf(char letter) { return bricks[letter]->GetParts()[0].Get(); }

    void Click(char letter)
    {
        const Vector2 at = ScreenOf(BrickOf(letter));
        Press(at);
        Release(at);
    }
    void ClickEmptySpace()
    {
        Press(kEmptySpot);
        Release(kEmptySpot);
    }
    // A rubber band from empty space over the whole view.
    void BandOverEverything()
    {
        Press(kEmptySpot);
        MoveTo(Vector2(kWidth - 2.0f, kHeight - 2.0f));
        Release(Vector2(kWidth - 2.0f, kHeight - 2.0f));
    }
    // A press on the brick and a drag well past the threshold, then the release.
    void DragFrom(char letter)
    {
        const Vector2 at = ScreenOf(BrickOf(letter));
        Press(at);
        MoveTo(at + Vector2(12.0f, 12.0f));
        MoveTo(at + Vector2(24.0f, 24.0f));
        Release(at + Vector2(24.0f, 24.0f));
    }

    void HoldCommand() { controls->OnKeyDown(Key::MacCommand, KeyModifierCommand, false); }
    void LetGoOfCommand() { controls->OnKeyUp(Key::MacCommand, 0); }

    // The parts as letters, in order; '?' for a part of no lettered brick.
    std::string Letters(const BasicArray<RefPointer<Part>>& parts)
    {
        std::string text;
        for (const RefPointer<Part>& part : parts)
        {
            char found = '?';
            for (const auto& [letter, brick] : bricks)
                if (brick->GetParts()[0] == part)
                    found = letter;
            text += found;
        }
        return text;
    }
    std::string Selection() { return Letters(view->GetSelection()); }
    BasicArray<RefPointer<Part>> Parts(const std::string& letters)
    {
        BasicArray<RefPointer<Part>> parts;
        for (char letter : letters)
            parts.Append(RefPointer<Part>(PartOf(letter)));
        return parts;
    }
    // Which lettered bricks stand in the scene, in letter order.
    std::string BricksInScene()
    {
        std::string text;
        for (const auto& [letter, brick] : bricks)
            if (scene->GetBricks().Contains(brick))
                text += letter;
        return text;
    }

    static void Tick() { MainUpdater::Get()->Update(); }

    static inline const Vector2 kEmptySpot{2.0f, 2.0f};

    std::map<char, RefPointer<Brick>> bricks;
    RefPointer<ClickStickTool> clickStick;
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    std::vector<RefPointer<BrickConnectSceneControlTool>> made;
};

} // namespace VARO::Testing
