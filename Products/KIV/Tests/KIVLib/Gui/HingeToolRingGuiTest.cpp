#include "KIVLib/Tools/HingeTool.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace VARO {
namespace {

using namespace Testing;

constexpr int kRingPictureSide = 256;
constexpr u32 kHingeRed = 21;
constexpr float kHingePivotY = 0.32f + 0.56f;

// The hinge tool on the shipped library and its built ring pictures, drawn by the control
// manager into a framebuffer: a plate, a hinge brick on it and a plate on the hinge's top,
// seen from the front and a little above.
class HingeToolRingGuiTest : public ControlManagerGuiTest<kRingPictureSide, kRingPictureSide>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE((ControlManagerGuiTest<kRingPictureSide, kRingPictureSide>::SetUp()));
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        view = Make<BrickConnectSceneControl>(manager.Get(), scenes.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Create(manager->GetBackground(), nullptr, 7,
                                 Rect(0.0f, 0.0f, float(kRingPictureSide), float(kRingPictureSide)),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(nullptr));
        view->GetCamera()->SetView(Vector3(2.0f, kHingePivotY + 3.0f, 12.0f), Vector3(0.0f, kHingePivotY, 0.0f),
                                   Vector3(0.0f, 1.0f, 0.0f));
        view->GetCamera()->UpdateProjection(float(kRingPictureSide), float(kRingPictureSide));
        Scene& scene = *view->GetScene();
        ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*scenes, scene, 3023, Vector3(), kHingeRed));
        ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*scenes, scene, 3937, Vector3(0.0f, 0.32f, 0.0f), kHingeRed));
        ASSERT_NO_FATAL_FAILURE(
            ShippedLibrary::PutBrick(*scenes, scene, 3938, Vector3(0.0f, kHingePivotY, 0.0f), kHingeRed));
        ASSERT_NO_FATAL_FAILURE(
            ShippedLibrary::PutBrick(*scenes, scene, 3023, Vector3(0.0f, kHingePivotY + 0.4f, 0.0f), kHingeRed));
        ASSERT_TRUE(tool->Initialize(manager.Get(), scenes.Get()));
        scenes->SetSceneControl(view.Get());
        scenes->SetCurrentTool(tool.Get());
        // The angle panel would cover the ring.
        tool->GetAnglePanel()->SetPosition(Vector2(float(kRingPictureSide), float(kRingPictureSide)));
    }

    void TearDown() override
    {
        // The tool, the view and the scene manager let go of their meshes while the renderer lives.
        if (scenes)
            scenes->SetCurrentTool(nullptr);
        if (tool)
            tool->FinalRelease();
        tool = nullptr;
        if (view)
        {
            if (view->GetScene())
                view->GetScene()->StopSolver(false);
            view->SetParent(nullptr, nullptr);
        }
        view = nullptr;
        scenes->Shutdown();
        scenes = nullptr;
        undo = nullptr;
        ControlManagerGuiTest<kRingPictureSide, kRingPictureSide>::TearDown();
    }

    Vector2 ScreenOf(const Vector3& point) const
    {
        const Matrix3D clip = view->GetCamera()->GetProjectionMatrix() * view->GetCamera()->GetViewMatrix();
        const float* m = clip.m;
        const float x = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
        const float y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
        const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
        return Vector2((x / w + 1.0f) * 0.5f * kRingPictureSide, (1.0f - y / w) * 0.5f * kRingPictureSide);
    }

    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Whether a pixel within `reach` of the point differs from the picture without the ring;
    // the same scene paints the same pixels, and the faint band changes them only a little.
    static bool ChangedNear(const QImage& image, const QImage& before, const Vector2& at, int reach)
    {
        for (int dy = -reach; dy <= reach; ++dy)
        {
            for (int dx = -reach; dx <= reach; ++dx)
            {
                const int x = static_cast<int>(at.x) + dx;
                const int y = static_cast<int>(at.y) + dy;
                if (!image.valid(x, y))
                    continue;
                const QRgb now = image.pixel(x, y);
                const QRgb was = before.pixel(x, y);
                if (std::abs(qRed(now) - qRed(was)) > 2 || std::abs(qGreen(now) - qGreen(was)) > 2 ||
                    std::abs(qBlue(now) - qBlue(was)) > 2)
                    return true;
            }
        }
        return false;
    }

    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    RefPointer<HingeTool> tool = Make<HingeTool>();
};

TEST_F(HingeToolRingGuiTest, TheRingIsDrawnAroundTheSelectedHinge)
{
    const QImage unselected = Paint();
    const Vector2 plate = ScreenOf(Vector3(0.0f, kHingePivotY + 0.56f, 0.0f));
    tool->OnMousePressed(view.Get(), plate, 0);
    tool->OnMouseReleased(view.Get(), plate, 0);
    ASSERT_TRUE(tool->GetManipulator());
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    ASSERT_NEAR(tool->GetPivot().y, kHingePivotY, 1e-3f);

    const QImage selected = Paint();
    // The band runs round the hinge's axis, z, at the ring's radius: drawn all the way
    // round, and nothing changes halfway out beside and below the pivot, away from the
    // selected bricks' box.
    const Vector3 pivot(0.0f, kHingePivotY, 0.0f);
    for (int step = 0; step < 12; ++step)
    {
        const float angle = std::numbers::pi_v<float> * static_cast<float>(step) / 6.0f;
        const Vector3 around(std::cos(angle), std::sin(angle), 0.0f);
        EXPECT_TRUE(ChangedNear(selected, unselected, ScreenOf(pivot + around * HingeTool::RingRadius), 3))
            << "at " << step * 30 << " degrees";
        if (step == 0 || step >= 6)
        {
            const Vector2 halfway = ScreenOf(pivot + around * (HingeTool::RingRadius * 0.5f));
            EXPECT_FALSE(ChangedNear(selected, unselected, halfway, 1)) << "halfway at " << step * 30 << " degrees";
        }
    }
}

} // namespace
} // namespace VARO
