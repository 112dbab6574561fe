#pragma once

#include "Base/Platform.h"
#include "Base/SpecificObjectFactory.h"
#include "Platform/Qt/FakeTextEngine.h"
#include "Platform/Qt/Font.h"
#include "RenderControlTestSupport.h"
#include "Resources/SimpleSound.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlRenderContext.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {

// Makes a 512 x 512 fake image for every picture file that exists; files
// that do not exist give nothing. Writes down the names it was asked for.
class FakeTextureFactory : public SpecificObjectFactory
{
public:
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        const auto* load = dynamic_cast<Texture::LoadArgs2D*>(args);
        if (!load)
            return nullptr;
        requests.push_back(load->path.GetString(false).ToUTF8().GetData());
        if (!load->path.FileExists())
            return nullptr;
        return Make<FakeImage>(storageSide, storageSide, 2);
    }

    std::vector<std::string> requests;
    float storageSide = 512.0f;
};

// A temporary asset folder installed as the program's, with empty picture
// files the test names.
class FakeAssetFolder
{
public:
    FakeAssetFolder()
    {
        RegisterStorageFactories();
        previous = Platform::Get().GetSpecialDirectoryProvider();
        const std::string native = folder.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != 9)
                return nullptr;
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())),
                                                       false);
        });
    }
    ~FakeAssetFolder() { Platform::Get().SetSpecialDirectoryProvider(previous); }
    FakeAssetFolder(const FakeAssetFolder&) = delete;
    FakeAssetFolder& operator=(const FakeAssetFolder&) = delete;

    void Write(const std::string& name, const std::string& content = std::string())
    {
        const std::filesystem::path path(folder.Child(name));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    void Remove(const std::string& name) { std::filesystem::remove(folder.Child(name)); }
    // A Path to a file of the folder.
    Path PathOf(const std::string& name) const
    {
        Path path;
        path.SetFromElement(
            RootDirectory::Get()
                ->OpenDirectory(Platform::NativePathToPath(String(folder.Native().c_str())), false)
                .Get());
        path.Append(String(name.c_str()));
        return path;
    }

    TemporaryFolder folder{"kit-assets"};
    Platform::SpecialDirectoryProvider previous;
};

// The application side of the skinned controls: every texture path loads as
// one skin, and every font index gives the same fixed-metric font.
class FakeControlKitServices : public ControlKitServices
{
public:
    FakeControlKitServices() { Install(this); }
    ~FakeControlKitServices() override { Install(nullptr); }
    FakeControlKitServices(const FakeControlKitServices&) = delete;
    FakeControlKitServices& operator=(const FakeControlKitServices&) = delete;

    RefPointer<Texture> LoadTexture(const String& path, Render*) override
    {
        loadedPaths.push_back(path.ToUTF8().GetData());
        return skinMissing ? nullptr : skin;
    }
    Font* GetFont(u32 index) override
    {
        fontIndices.push_back(index);
        return font.Get();
    }
    SimpleSound* LoadSound(const String& name) override
    {
        soundNames.push_back(name.ToUTF8().GetData());
        return sound.Get();
    }

    RefPointer<FakeImage> skin = Make<FakeImage>(512.0f, 512.0f, 2);
    RefPointer<Font> font;
    bool skinMissing = false;
    std::vector<std::string> loadedPaths;
    std::vector<u32> fontIndices;
    RefPointer<SimpleSound> sound = Make<SimpleSound>();
    std::vector<std::string> soundNames;
};

// Render controls on a recording renderer with a fake texture factory, a fake
// text engine and fake application services.
class ControlKitFixture : public RenderControlFixture
{
protected:
    ControlKitFixture()
    {
        textureFactory = Make<FakeTextureFactory>();
        render->GetObjectFactory()->Register(typeid(FakeImage), textureFactory.Get(), typeid(Texture));
        Font::SystemTypeFontArgs fontArgs;
        fontArgs.type = 9;
        services.font = render->GetObjectFactory()->Make<Font>(&fontArgs);
        SetTextWidth(30.0f);
    }

    // One line of the given width, 12 + 4 high.
    void SetTextWidth(float width)
    {
        textEngine.lines.Clear();
        TextLine line;
        line.width = width;
        line.ascent = 12.0f;
        line.descent = 4.0f;
        textEngine.lines.Append(line);
    }

    ControlRenderContext ContextFor(Control& control) const
    {
        ControlRenderContext context;
        context.render = render.Get();
        context.quadBuffer = manager->GetQuadBuffer();
        context.lineBuffer = manager->GetLineBuffer();
        context.offset = control.GetPosition();
        context.controlSize = control.GetSize();
        context.clip = Rect(control.GetPosition(), control.GetSize());
        return context;
    }

    FakeAssetFolder assets;
    RefPointer<FakeTextureFactory> textureFactory;
    FakeTextEngine textEngine;
    FakeControlKitServices services;
};

} // namespace VARO::Testing
