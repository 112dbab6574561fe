#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Platform.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "Render/OpenGLRender/RenderTestSupport.h"

#include <string>
#include <vector>

namespace VARO {
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class Render;
class Scene;
class Texture;
} // namespace VARO

namespace VARO::Testing {

// The built brick library and asset folder, handed to a scene manager as its host: the
// preferences name the library, and the asset folder answers as special folder 9 until
// this goes away.
class ShippedLibrary : public BrickConnectSceneManagerHost
{
public:
    explicit ShippedLibrary(PreferencesScope& preferences);
    ~ShippedLibrary();
    ShippedLibrary(const ShippedLibrary&) = delete;
    ShippedLibrary& operator=(const ShippedLibrary&) = delete;

    static RefPointer<Directory> OpenFolder(const std::string& native);
    // A brick of one part at `at`, every surface of `material`, inserted as the building
    // view inserts; expects the placement to be free.
    static void PutBrick(BrickConnectSceneManager& manager, Scene& scene, u32 designID, const Vector3& at,
                         u32 material);
    // A colour and depth target of the size; null when it cannot be made.
    static RefPointer<Texture> MakePictureTarget(Render& render, u32 width, u32 height);
    // The view's picture as blue, green, red, alpha rows, top row first; false when it failed.
    static bool RenderPicture(BrickConnectSceneControl& view, Render& render, u32 width, u32 height,
                              bool fitCamera, std::vector<u8>& pixels);

    bool GetUseShadersInScene() const override { return true; }
    bool GetUseShadersInPalette() const override { return true; }
    bool GetUseRoundEdges() const override { return false; }
    void SwitchOffRoundEdges() override {}
    RefPointer<Directory> GetUserDataDirectory() override { return userData; }
    BaseBrickPhysics* GetBrickPhysics() override;

private:
    RefPointer<Directory> userData;
    Platform::SpecialDirectoryProvider previousProvider;
};

} // namespace VARO::Testing
