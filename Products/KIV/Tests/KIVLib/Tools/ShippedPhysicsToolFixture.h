#pragma once

#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "Physics/BulletBrickPhysics.h"
#include "ToolTestSupport.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace VARO::Testing {

// A tool's building view over designs of the shipped library, on the real physics.
class ShippedPhysicsToolFixture : public ToolFixture
{
protected:
    explicit ShippedPhysicsToolFixture(const char* name) : ToolFixture(name) {}

    // Copies the designs' definitions and meshes from the shipped library into the test's.
    void CopyShippedDesigns(std::initializer_list<u32> designs)
    {
        namespace fs = std::filesystem;
        const fs::path shipped(KIVMAKER_SHIPPED_DATABASE);
        const fs::path primitives = fs::path(library.folder) / "Primitives";
        for (u32 design : designs)
        {
            const std::string name = std::to_string(design);
            fs::copy_file(shipped / "Primitives" / (name + ".xml"), primitives / (name + ".xml"),
                          fs::copy_options::overwrite_existing);
            fs::copy_file(shipped / "Primitives" / "Lod0" / (name + ".g"),
                          primitives / "Lod0" / (name + ".g"), fs::copy_options::overwrite_existing);
        }
    }

    // Makes the scene anew on the real physics; call it after CreateScene.
    void UseRealPhysics()
    {
        scene->FinalRelease();
        creator->FinalRelease();
        creator = Make<KIVBrickConnect>(bullet.Get(), database.Get());
        creator->SetSceneManager(manager.Get());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    InterfacePointer<BulletBrickPhysics> bullet =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
};

} // namespace VARO::Testing
