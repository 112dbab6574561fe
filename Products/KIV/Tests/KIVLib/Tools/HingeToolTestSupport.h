#pragma once

#include "Connectivity/ConnectionManipulator.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/HingeTool.h"
#include "ShippedPhysicsToolFixture.h"

#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace VARO::Testing {

// The hinge designs of the shipped library on the real physics, in a building view that
// looks at them from above and in front.
class HingeToolFixture : public ShippedPhysicsToolFixture
{
protected:
    static constexpr u32 kPlate1x2 = 3023;
    static constexpr u32 kPlate2x2 = 3022;
    static constexpr u32 kHingeBase = 3937;
    static constexpr u32 kHingeTop = 3938;
    static constexpr float kPi = std::numbers::pi_v<float>;
    // The base's pivot above its bottom, and the top plate's upper side above the pivot.
    static constexpr float kPivotHeight = 0.56f;
    static constexpr float kTopAbovePivot = 0.4f;
    static constexpr float kPlateHeight = 0.32f;

    HingeToolFixture() : ShippedPhysicsToolFixture("hingetool") {}

    void PrepareLibrary() override { CopyShippedDesigns({kPlate1x2, kPlate2x2, kHingeBase, kHingeTop}); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        // The hinges turn on the real physics.
        UseRealPhysics();
        ProvideGridPicture();
        ProvideToolPictures();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        LookFrom(Vector3(0.0f, 9.0f, 20.0f));
        manager->SetBrickConnect(creator.Get());
        tool = Make<HingeTool>();
        ASSERT_TRUE(tool->Initialize(controls.Get(), manager.Get()));
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        tool = nullptr;
        scene->StopSolver(false);
        ToolFixture::TearDown();
    }

    // Stand-ins for the ring and panel pictures.
    void ProvideToolPictures()
    {
        const std::string assets = shaders.assets;
        std::filesystem::create_directories(assets + "/Graphics/EditScreen");
        for (const char* name :
             {"/Graphics/EditScreen/Rotation_Arrow.png", "/Graphics/EditScreen/Rotation_Arrow_Selected.png",
              "/Graphics/General/Icon_BI2.png"})
            std::ofstream(assets + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
    }

    void LookFrom(const Vector3& eye, const Vector3& target = Vector3(0.0f, 1.5f, 0.0f))
    {
        view->GetCamera()->SetView(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        view->GetCamera()->UpdateProjection(kWidth, kHeight);
    }

    // A hinge brick standing at x: its base, and its top plate placed by the pivot.
    struct HingeBrick
    {
        RefPointer<Brick> base;
        RefPointer<Brick> top;
    };
    HingeBrick PutHingeBrick(float x, float bottom)
    {
        HingeBrick hinge;
        hinge.base = PutBrick(kHingeBase, Translation(Vector3(x, bottom, 0.0f)));
        hinge.top = PutBrick(kHingeTop, Translation(Vector3(x, bottom + kPivotHeight, 0.0f)));
        return hinge;
    }

    void Click(const Vector2& at)
    {
        Press(at);
        Release(at);
    }
    void PressKey(Key key, u32 modifiers = 0)
    {
        view->SetFocus(true);
        controls->OnKeyDown(key, modifiers, false);
        controls->OnKeyUp(key, modifiers);
    }

    float HingeAngle() const
    {
        return tool->GetManipulator() ? tool->GetManipulator()->GetHingeAngle() : 0.0f;
    }
    u32 UndoCount() const { return undo->GetUndoStack().GetSize(); }

    RefPointer<HingeTool> tool;
};

} // namespace VARO::Testing
