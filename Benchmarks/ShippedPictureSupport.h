#pragma once

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

#include <QGuiApplication>

#include <cstdlib>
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

} // namespace VARO::Testing
