#pragma once

#include "Base/ManualClock.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/Core/UndoManager.h"
#include "ShippedPhysicsToolFixture.h"

#include <string>

namespace VARO::Testing {

// The shipped hose (a flexible part of eight bones with a pin at each end), a beam with
// pin holes and an ordinary brick on the real physics, seen from above and in front.
class PullToolFixture : public ShippedPhysicsToolFixture
{
protected:
    static constexpr u32 kHose = 73590;
    static constexpr u32 kHoseBones = 8;
    static constexpr float kHoseBoneLength = 0.86f;
    static constexpr u32 kBeam = 43857;
    static constexpr u32 kBrick2x4 = 3001;

    PullToolFixture() : ShippedPhysicsToolFixture("pulltool") {}

    void PrepareLibrary() override { CopyShippedDesigns({kHose, kBeam, kBrick2x4}); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        // The bricks are pulled by the real anchor solver.
        UseRealPhysics();
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        view->GetCamera()->SetView(Vector3(3.4f, 16.0f, 14.0f), Vector3(3.4f, 0.0f, -0.5f),
                                   Vector3(0.0f, 1.0f, 0.0f));
        view->GetCamera()->UpdateProjection(kWidth, kHeight);
        manager->SetBrickConnect(creator.Get());
        manager->SetSceneControl(view.Get());
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        scene->StopSolver(false);
        ToolFixture::TearDown();
    }

    // The hose lying along +x from `at`; its first pin runs from `at` to 0.4 further on.
    // The view draws it, as it does a flexible part it inserts, so that the pointer finds it.
    RefPointer<Brick> PutHose(const Vector3& at)
    {
        RefPointer<Brick> hose = PutBrick(kHose, Translation(at));
        view->AddFlexPart(hose->GetParts()[0].Get());
        return hose;
    }

    PrimitiveElement* Bone(Brick* hose, u32 index) const
    {
        return hose->GetParts()[0]->GetElements()[index].Get();
    }

    static Vector3 PlaceOf(PrimitiveElement* element)
    {
        Matrix3D world;
        element->GetTransformation(world);
        return world.GetTranslation();
    }

    // Where the middle of a bone shows in the view.
    Vector2 ScreenOfBone(Brick* hose, u32 index) const
    {
        return ScreenOf(PlaceOf(Bone(hose, index)) + Vector3(kHoseBoneLength * 0.5f, 0.0f, 0.0f));
    }

    static RigidElement* RigidOf(PrimitiveElement* element)
    {
        return element->GetPrimitiveRigidElement()->GetRigidElement();
    }

    void Click(const Vector2& at)
    {
        Press(at);
        Release(at);
    }

    void PressKey(Key key)
    {
        view->SetFocus(true);
        controls->OnKeyDown(key, 0, false);
        controls->OnKeyUp(key, 0);
    }

    u32 UndoCount() const { return undo->GetUndoStack().GetSize(); }

    ManualClock clock{1000000000};
};

// A hose along +x on the ground's level and an ordinary brick behind it, with a pull tool
// of ToolType current on the view.
template <class ToolType> class PullToolTest : public PullToolFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PullToolFixture::SetUp());
        hose = PutHose(Vector3(0.0f, 0.4f, 0.0f));
        brick = PutBrick(kBrick2x4, Translation(Vector3(2.0f, 0.0f, -3.0f)));
        view->RebuildSceneMeshes();
        tool = Make<ToolType>();
        ASSERT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        Attach(tool.Get());
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        tool = nullptr;
        PullToolFixture::TearDown();
    }

    // Heartbeats of the view's control manager, each `milliseconds` after the last.
    void Tick(u32 count, u64 milliseconds = 16)
    {
        for (u32 i = 0; i < count; ++i)
        {
            clock.AdvanceMilliseconds(milliseconds);
            tool->Update();
        }
    }

    RefPointer<Brick> hose;
    RefPointer<Brick> brick;
    RefPointer<ToolType> tool;
};

} // namespace VARO::Testing
