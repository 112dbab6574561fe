#pragma once

#include "Base/Platform.h"
#include "KIVLib/Application/BrickConnectSceneManagerHost.h"
#include "Render/OpenGLRender/RenderTestSupport.h"

#include <string>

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
