#pragma once

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Render/OpenGLRender/TextureTestSupport.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace VARO::Testing {

// The application's side of the scene manager, with switches the test sets.
class FakeSceneManagerHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return shadersInScene; }
    bool GetUseShadersInPalette() const override { return shadersInPalette; }
    bool GetUseRoundEdges() const override { return roundEdges; }
    void SwitchOffRoundEdges() override
    {
        roundEdges = false;
        ++switchedOff;
    }
    RefPointer<Directory> GetUserDataDirectory() override { return userData; }
    BaseBrickPhysics* GetBrickPhysics() override { return physics; }

    bool shadersInScene = false;
    bool shadersInPalette = false;
    bool roundEdges = false;
    int switchedOff = 0;
    RefPointer<Directory> userData;
    BaseBrickPhysics* physics = nullptr;
};

inline RefPointer<Directory> OpenNative(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// A renderer on a recording driver that compiles every shader it is given.
inline void AnswerAsShaderDriver(RecordedRenderer& driver)
{
    OpenGLRecorder& recorder = driver.recorder;
    recorder.SetInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
    recorder.SetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16);
    recorder.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32);
    recorder.SetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 4096);
    recorder.SetInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, 4096);
    recorder.SetInteger(GL_MAX_VARYING_FLOATS, 60);
    recorder.SetInteger(GL_COMPILE_STATUS, GL_TRUE);
    recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
    recorder.SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 1);
    // The limits are read at start-up.
    EXPECT_TRUE(driver.Restart());
    recorder.ClearCalls();
}

// A few designs of the shipped library in a folder of their own, so a test may take
// files away: the tile 3068 (groups in 3068.g and 3068.g1), the brick 3001 and the
// flexible 63141, with materials of the test's own.
class SmallLibrary
{
public:
    static constexpr u32 kRed = 21;
    static constexpr u32 kSameRed = 22;
    static constexpr u32 kSteel = 23;
    static constexpr u32 kMatte = 24;
    static constexpr u32 kDecoration = 90001;

    explicit SmallLibrary(const std::string& root) : folder(root + "/db")
    {
        namespace fs = std::filesystem;
        const fs::path shipped(KIVMAKER_SHIPPED_DATABASE);
        fs::create_directories(folder + "/Primitives/Lod0");
        fs::create_directories(folder + "/Decorations");
        for (const char* name :
             {"info.xml", "DecorationMapping.xml", "Decorations/90001.png", "Primitives/3068.xml",
              "Primitives/Lod0/3068.g", "Primitives/Lod0/3068.g1", "Primitives/3001.xml",
              "Primitives/Lod0/3001.g", "Primitives/63141.xml", "Primitives/Lod0/63141.g"})
            fs::copy_file(shipped / name, fs::path(folder) / name);
        std::ofstream(folder + "/Materials.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Materials>\n"
               "<Material MatID=\"21\" Red=\"180\" Green=\"0\" Blue=\"0\" MaterialType=\"shinyPlastic\"/>\n"
               "<Material MatID=\"22\" Red=\"180\" Green=\"0\" Blue=\"0\" MaterialType=\"shinyPlastic\"/>\n"
               "<Material MatID=\"23\" Red=\"0\" Green=\"0\" Blue=\"200\" MaterialType=\"shinySteel\"/>\n"
               "<Material MatID=\"24\" Red=\"0\" Green=\"200\" Blue=\"0\" MaterialType=\"mattePlastic\"/>\n"
               "</Materials>\n";
        std::ofstream(folder + "/CurrentMaterials.xml") << "<?xml version=\"1.0\"?>\n<CurrentMaterials/>\n";
    }

    RefPointer<BrickDatabase> Load() const
    {
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(OpenNative(folder).Get());
        EXPECT_TRUE(database->Load(false, wholeLibrary,
                                   wholeLibrary ? ModelLoaderStoredModelReader::MakeModelReaders()
                                                : BrickDatabase::ModelReaders()));
        return database;
    }
    // The shipped library itself, with its assemblies, loaded as the program loads it; a
    // test then only reads it.
    void UseWholeLibrary()
    {
        folder = KIVMAKER_SHIPPED_DATABASE;
        wholeLibrary = true;
    }
    void Remove(const std::string& name) const { std::filesystem::remove(folder + "/" + name); }
    // Gives the flexible 63141 a second, decorated surface whose file repeats the first.
    void DecorateFlexible() const
    {
        const std::string xml = folder + "/Primitives/63141.xml";
        std::ifstream in(xml);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string end = "</VAROPrimitive>";
        text.insert(text.rfind(end), "\t<Decoration faces=\"2\"/>\n");
        std::ofstream(xml, std::ios::trunc) << text;
        std::filesystem::copy_file(folder + "/Primitives/Lod0/63141.g", folder + "/Primitives/Lod0/63141.g1");
    }

    std::string folder;
    bool wholeLibrary = false;
};

// An asset folder with an empty "Shaders" folder (and "RoundEdge" inside it unless
// asked not to), to which tests copy the shipped shader files they want found.
class ShaderFolders
{
public:
    ShaderFolders(const std::string& root, bool withRoundEdge) : assets(root + "/Assets")
    {
        std::filesystem::create_directories(assets + "/Shaders");
        if (withRoundEdge)
            std::filesystem::create_directories(assets + "/Shaders/RoundEdge");
    }
    // A pair file and the stage sources it names, from the shipped folder of the same name.
    void Add(const std::string& subfolder, std::initializer_list<const char*> names) const
    {
        const std::filesystem::path shipped = std::filesystem::path(KIVMAKER_SHADER_SOURCES) / subfolder;
        for (const char* name : names)
            std::filesystem::copy_file(shipped / name,
                                       std::filesystem::path(assets) / "Shaders" / subfolder / name);
    }
    RefPointer<Directory> Shaders() const { return OpenNative(assets + "/Shaders"); }
    RefPointer<Directory> RoundEdge() const { return OpenNative(assets + "/Shaders/RoundEdge"); }

    std::string assets;
};

// Points the platform's asset folder (special directory 9) at a native folder.
inline void ProvideAssetFolder(const std::string& native)
{
    Platform::Get().SetSpecialDirectoryProvider(
        [native](u32 id, bool) { return id == 9 ? OpenNative(native) : RefPointer<Directory>(); });
}

// A scene manager drawing on the driver from the database, finding its shaders in the
// given folders (none when null).
inline RefPointer<BrickConnectSceneManager> MakeSceneManager(BrickConnectSceneManagerHost& host,
                                                             RecordedRenderer& driver,
                                                             BrickDatabase* database,
                                                             const ShaderFolders* shaders)
{
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&host);
    manager->SetRender(driver.render.Get());
    manager->SetBrickDatabase(database);
    if (shaders)
        manager->SetShaderDirectories(shaders->Shaders().Get(), shaders->RoundEdge().Get());
    return manager;
}

} // namespace VARO::Testing
