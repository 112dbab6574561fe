#pragma once

#include "../BuildingView/SceneControlTestSupport.h"
#include "Base/Geometry/Rect.h"
#include "Base/Key.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Render/OpenGLRender/Camera.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// The surface index of a tile's top face.
inline constexpr u32 TopSurface = 1;

// A building view in the control tree that takes mouse and keyboard focus, looking
// straight down on the ground from 20 units up, with input sent as the window sends it.
class ToolFixture : public SceneControlFixture<>
{
protected:
    static constexpr u32 kLeft = 0;
    static constexpr u32 kRight = 1;

    explicit ToolFixture(const char* name) : SceneControlFixture(name) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        view->GetCamera()->SetView(Vector3(0.0f, 20.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f),
                                   Vector3(0.0f, 0.0f, -1.0f));
        view->GetCamera()->UpdateProjection(kWidth, kHeight);
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        manager->SetDefaultTool(nullptr);
        SceneControlFixture::TearDown();
    }

    // Makes the tool current on the view, as the edit mode does.
    void Attach(BrickConnectSceneControlTool* tool)
    {
        manager->SetSceneControl(view.Get());
        manager->SetCurrentTool(tool);
    }

    void Press(const Vector2& at, u32 button = kLeft)
    {
        controls->OnMouseMove(at);
        controls->OnMouseDown(at, button);
    }
    void MoveTo(const Vector2& at) { controls->OnMouseMove(at); }
    void Release(const Vector2& at, u32 button = kLeft) { controls->OnMouseUp(at, button); }

    // The modifier keys as the window reports them: each key event carries the new mask.
    void Hold(u32 modifiers)
    {
        controls->OnKeyDown((modifiers & KeyModifierOption) ? Key::Alt : Key::Shift, modifiers, false);
    }

    // Where a world point shows in the view.
    Vector2 ScreenOf(const Vector3& point) const
    {
        const Matrix3D clip = view->GetCamera()->GetProjectionMatrix() * view->GetCamera()->GetViewMatrix();
        const float* m = clip.m;
        const float x = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
        const float y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
        const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
        return Vector2((x / w + 1.0f) * 0.5f * kWidth, (1.0f - y / w) * 0.5f * kHeight);
    }

    // Where the centre of a brick's first element shows.
    Vector2 ScreenOf(Brick* brick) const
    {
        PrimitiveElement* element = ElementOf(brick);
        BoundingBox box;
        element->GetBoundingBox(box, true);
        Matrix3D world;
        element->GetTransformation(world);
        return ScreenOf(box.GetCenter() * world);
    }

    // The view's rectangle of an element's box.
    Rect ScreenRectOf(PrimitiveElement* element) const
    {
        BoundingBox box;
        element->GetBoundingBox(box, true);
        Matrix3D world;
        element->GetTransformation(world);
        Rect rect(1e9f, 1e9f, -1e9f, -1e9f);
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                (corner & 4) ? box.max.z : box.min.z);
            const Vector2 at = ScreenOf(local * world);
            rect = Rect(std::min(rect.min.x, at.x), std::min(rect.min.y, at.y), std::max(rect.max.x, at.x),
                        std::max(rect.max.y, at.y));
        }
        return rect;
    }
};

} // namespace VARO::Testing
