/*
 * Lets UI tests run a real render control manager without a graphics driver or an actual window.
 * The fixture gives the renderer a recorder's dispatch table, starts the renderer and then the
 * manager, and clears the recorder so that a test counts its own calls. Tests feed input through
 * the fake window and read results from controls, the quad buffer or the recorder. The fake image
 * and window let a test pick the properties that the code under test asks for.
 */
#pragma once

#include "Base/RefPointer.h"
#include "ControlTestSupport.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/RenderControlManager.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// An image of a chosen size that needs no driver.
class FakeImage : public Texture
{
public:
    FakeImage(float width, float height, u32 alpha = 0) : extent(width, height), alphaMode(alpha) {}

    s32 GetType() const override { return kTwoDimensional; }
    u32 GetHandle(u32) const override { return 77; }
    Vector2 GetStorageSize() const override { return extent; }
    Vector2 GetSize() const override { return extent; }
    bool IsMutable() const override { return false; }
    u32 GetAlphaMode() const override { return alphaMode; }
    RefPointer<BitmapObject> GetBitmap(u32) override { return RefPointer<BitmapObject>(); }
    void Update(u32) override {}
    void ReleaseResources() override {}

    Vector2 extent;
    u32 alphaMode;
};

// A window whose style the test sets directly.
class StyledWindow : public FakeWindow
{
public:
    WindowStyle shownStyle;

    const WindowStyle& GetStyle() const override { return shownStyle; }
};

// A render control manager that counts its window repaint requests.
class CountingRenderControlManager : public RenderControlManager
{
public:
    using RenderControlManager::RenderControlManager;

    int windowInvalidations = 0;

protected:
    void InvalidateWindow() override { ++windowInvalidations; }
};

// A manager of an 800 x 600 window on a renderer that records its OpenGL calls.
class RenderControlFixture : public ::testing::Test
{
protected:
    RenderControlFixture()
    {
        // The recorder has to know its answers before Initialize runs on its dispatch table.
        AnswerAsCapableDriver(recorder);
        render = Make<OpenGLRender>(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        render->OnResize(Vector2(800.0f, 600.0f), Vector2(800.0f, 600.0f));
        manager = Make<CountingRenderControlManager>(window.Get(), render.Get());
        EXPECT_TRUE(manager->Initialize());
        recorder.ClearCalls();
    }
    ~RenderControlFixture() override
    {
        // The manager was built on the renderer, so it goes first, while the renderer still works.
        // Members of a derived fixture, such as its controls, are already destroyed when this body
        // runs.
        manager->Shutdown();
        manager = nullptr;
        render->Shutdown();
    }

    Control* Background() const { return manager->GetBackground(); }

    // The quad buffer's texture coordinates of vertex `index`.
    Vector2 QuadTextureCoordinate(u32 index) const
    {
        u32 stride = 0;
        const float* coordinates = manager->GetQuadBuffer()->GetTextureCoordinates(stride, 0);
        // The stride is in bytes and 0 means tightly packed, here two floats per vertex. A stride
        // of 20 would give a step of 5 floats.
        const u32 step = stride ? stride / sizeof(float) : 2;
        return Vector2(coordinates[index * step], coordinates[index * step + 1]);
    }
    Vector2 QuadPosition(u32 index) const
    {
        u32 stride = 0;
        const float* positions = manager->GetQuadBuffer()->GetPositions(stride, 0);
        // Packed positions take three floats per vertex; the third is left out of the result.
        const u32 step = stride ? stride / sizeof(float) : 3;
        return Vector2(positions[index * step], positions[index * step + 1]);
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
    // Built by its initializer, so it exists before the constructor body hands it to the manager.
    RefPointer<StyledWindow> window = Make<StyledWindow>();
    RefPointer<CountingRenderControlManager> manager;
};

} // namespace VARO::Testing
