#pragma once

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/UndoManager.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/MemoryPreferencesScope.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControlManager.h"

#include <QGuiApplication>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

// The shipped library and an OpenGL context for the benchmarks that draw pictures of bricks;
// KIVMAKER_ASSETS_DIR names the built asset folder.

namespace VARO::Testing {

inline bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

inline RefPointer<Directory> OpenNativeFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// The shipped library, without shaders or round edges.
class LibraryHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return false; }
    bool GetUseShadersInPalette() const override { return false; }
    bool GetUseRoundEdges() const override { return false; }
    void SwitchOffRoundEdges() override {}
    RefPointer<Directory> GetUserDataDirectory() override
    {
        return OpenNativeFolder(KIVMAKER_ASSETS_DIR);
    }
    BaseBrickPhysics* GetBrickPhysics() override { return BulletBrickPhysics::GetInstance(); }
};

// The application and the context, made once and gone at exit.
struct GLWindow
{
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<OpenGLTestContext> context;
};

inline GLWindow& GetGLWindow()
{
    static GLWindow* window = [] {
        static int argc = 1;
        static char name[] = "KivmakerBenchmark";
        static char* argv[] = {name, nullptr};
        auto* made = new GLWindow;
        if (QGuiApplication::instance() == nullptr)
            made->application = std::make_unique<QGuiApplication>(argc, argv);
        made->context = std::make_unique<OpenGLTestContext>();
        std::atexit([] {
            GetGLWindow().context.reset();
            GetGLWindow().application.reset();
        });
        return made;
    }();
    return *window;
}

// A building view over the shipped library, drawn by a renderer on the benchmarks' context
// into a framebuffer of the given size, in memory preferences; gone in the reverse order.
class ShippedBuildingView
{
public:
    ShippedBuildingView() = default;
    ShippedBuildingView(const ShippedBuildingView&) = delete;
    ShippedBuildingView& operator=(const ShippedBuildingView&) = delete;

    ~ShippedBuildingView()
    {
        if (view && view->GetScene())
            view->GetScene()->Clear();
        view = nullptr;
        if (controls)
            controls->Shutdown();
        if (scenes)
            scenes->Shutdown();
        scenes = nullptr;
        controls = nullptr;
        if (render)
            render->Shutdown();
        if (providerReplaced)
            Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    // What did not start, or null. Without renderControls the view's control manager has no
    // renderer, so what the view's users would draw through it is left out.
    const char* Start(int width, int height, bool renderControls = true)
    {
        if (!HasDisplay())
            return "no display (run under xvfb-run)";
        QOpenGLFramebufferObject& framebuffer = GetGLWindow().context->BindFramebuffer(width, height);
        // The storage factories live in the registry that the preferences scope starts afresh.
        RegisterStorageFactories();
        preferences->values["userBrickDBDirName"] = String("db");
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        providerReplaced = true;
        Platform::Get().SetSpecialDirectoryProvider(
            [](u32 id, bool) { return id == 9 ? OpenNativeFolder(KIVMAKER_ASSETS_DIR) : RefPointer<Directory>(); });
        render = new OpenGLRender(0, GetGLWindow().context->GetProcAddress());
        if (!render->Initialize())
            return "the renderer does not start";
        render->SetWindowFramebufferSource([&framebuffer] { return framebuffer.handle(); });
        const Vector2 size(static_cast<float>(width), static_cast<float>(height));
        render->OnResize(size, size);
        window->contentSize = size;
        controls = renderControls ? RefPointer<ControlManager>(new RenderControlManager(window.Get(), render.Get()))
                                  : RefPointer<ControlManager>(new ControlManager(window.Get()));
        scenes = Make<BrickConnectSceneManager>(&host);
        if (!controls->Initialize())
            return "the control manager does not start";
        if (!scenes->InitializeWithRender(render.Get()))
            return "the shipped library does not load";
        view = new BrickConnectSceneControl(controls.Get(), scenes.Get(), undo.Get(), nullptr);
        if (!view->Initialize(nullptr) || !view->GetScene())
            return "the building view does not start";
        view->SetRectangle(Vector2(), size, false);
        return nullptr;
    }

    MemoryPreferencesScope preferences;
    LibraryHost host;
    RefPointer<OpenGLRender> render;
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls;
    RefPointer<BrickConnectSceneManager> scenes;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;

private:
    Platform::SpecialDirectoryProvider previousProvider;
    bool providerReplaced = false;
};

// Placed side by side without placement tests: only the count and the pictures matter.
inline bool PutBrick(BrickConnectSceneManager& scenes, Scene& scene, u32 designID, u32 material, const Vector3& at)
{
    KIVBrickConnect* creator = scenes.GetBrickConnect();
    Primitive* primitive = scenes.GetBrickDatabase()->GetPrimitive(designID);
    if (!creator || !primitive)
        return false;
    RefPointer<Brick> brick(creator->CreateBrick(designID));
    RefPointer<Part> part(creator->CreatePart(primitive));
    part->SetBrick(brick.Get());
    Matrix3D placement;
    placement.SetTranslation(at);
    for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
    {
        RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
            primitive, bone, placement * primitive->GetBone(bone).transformation));
        part->SetElement(bone, element.Get());
    }
    for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
        part->SetSubMaterial(surface, material);
    scene.Insert(brick.Get(), Scene::ConnectionResult());
    return true;
}

// The model of the export benchmarks: 1,000 bricks in 100 kinds (ten designs in ten
// colours, ten of a kind), side by side; false when a design is missing from the library.
constexpr u32 kShippedKindDesigns[] = {3001, 3002, 3003, 3004, 2357, 2420, 2412, 2431, 2436, 2456};
constexpr u32 kShippedKindMaterials[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr u32 kShippedBricksOfAKind = 10;
constexpr u32 kShippedKinds = std::size(kShippedKindDesigns) * std::size(kShippedKindMaterials);

inline bool PutBricksOfAHundredKinds(BrickConnectSceneManager& scenes, Scene& scene)
{
    float x = 0.0f;
    for (u32 design : kShippedKindDesigns)
        for (u32 material : kShippedKindMaterials)
            for (u32 i = 0; i < kShippedBricksOfAKind; ++i, x += 40.0f)
                if (!PutBrick(scenes, scene, design, material, Vector3(x, 0.0f, 0.0f)))
                    return false;
    return true;
}

} // namespace VARO::Testing
