#pragma once

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/RootDirectory.h"
#include "UI/ControlKitServices.h"

#include <string>

namespace VARO::Testing {

// The built asset folder, where the skin pictures lie.
inline const std::string kAssetFolder = KIVMAKER_ASSETS_FOLDER;

// Loads textures from the built asset folder, as the application does.
class AssetFolderServices : public ControlKitServices
{
public:
    AssetFolderServices() { Install(this); }
    ~AssetFolderServices() override { Install(nullptr); }
    AssetFolderServices(const AssetFolderServices&) = delete;
    AssetFolderServices& operator=(const AssetFolderServices&) = delete;

    RefPointer<Texture> LoadTexture(const String& path, Render* render) override
    {
        Texture::LoadArgs2D args;
        args.create.alphaMode = 2;
        args.path.SetFromElement(
            RootDirectory::Get()
                ->OpenDirectory(Platform::NativePathToPath(String(kAssetFolder.c_str())), false)
                .Get());
        if (!render || !args.path.Append(path))
            return nullptr;
        loaded = render->GetObjectFactory()->Make<Texture>(&args);
        return loaded;
    }
    Font* GetFont(u32) override { return nullptr; }

    // The last texture loaded.
    RefPointer<Texture> loaded;
};

} // namespace VARO::Testing
