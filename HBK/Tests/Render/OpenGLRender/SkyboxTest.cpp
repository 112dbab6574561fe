/*
 * Checks how a Skybox lists the usable backgrounds below a folder, shows the first and moves
 * between them. SkyboxFolders writes small real pictures into a temporary folder, and the fixture
 * opens that folder for a Skybox on a recording renderer. Tests fill the folder before they call
 * MakeSkybox, and they tell one shown background from another by the address of its first face
 * material.
 */
#include "Render/OpenGLRender/Skybox.h"

#include "Base/Platform.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "TextureTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A folder of backgrounds, each a sub-folder of small pictures.
class SkyboxFolders
{
public:
    SkyboxFolders() { RegisterStorageFactories(); }

    void AddBackground(const std::string& name, std::initializer_list<const char*> pictures)
    {
        std::filesystem::create_directories(folder.Child(name));
        for (const char* picture : pictures)
        {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::blue);
            const std::string path = folder.Child(name + "/" + picture);
            // extension() keeps the dot, so ".jpg" is cut to "jpg". A picture name without an
            // extension would make substr throw.
            const std::string extension = std::filesystem::path(picture).extension().string().substr(1);
            image.save(QString::fromStdString(path), extension == "jpg" ? "JPG" : "PNG");
        }
    }
    // Needs the folder that AddBackground makes, since a stream creates no directories. The file
    // has a picture's name but no picture data, so it counts as a picture until something tries to
    // load it.
    void AddBrokenPicture(const std::string& name, const char* picture)
    {
        std::ofstream(folder.Child(name + "/" + picture)) << "not a picture";
    }
    RefPointer<Directory> Open() const
    {
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.Native().c_str())), false);
    }

    TemporaryFolder folder{"skybox"};
};

const std::initializer_list<const char*> kSixPictures = {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"};
const std::initializer_list<const char*> kFivePictures = {"1.png", "2.png", "3.png", "4.png", "5.png"};

class SkyboxTest : public ::testing::Test
{
protected:
    RefPointer<Skybox> MakeSkybox() { return Make<Skybox>(driver.render.Get(), folders.Open()); }
    static std::vector<std::string> Names(const Skybox& skybox)
    {
        std::vector<std::string> names;
        for (const String& name : skybox.GetFolders())
            names.push_back(name.ToUTF8().GetData());
        return names;
    }
    // Needs a loaded background, since element 0 is taken without a check. A changed pointer shows
    // that the face got a new material.
    static Material* FirstFaceMaterial(const Skybox& skybox) { return skybox.GetFaceMeshes()[0]->GetMaterial(); }

    // The skyboxes are locals of the tests, so the tests' references go before this renderer's
    // destructor shuts it down.
    RecordedRenderer driver;
    SkyboxFolders folders;
};

// A has five pictures and drops out, which puts B at index 0 and C at 1; Next goes to 1 and then
// wraps to 0.
TEST_F(SkyboxTest, TheFirstUsableBackgroundLoadsAndNextCyclesThroughTheUsableOnes)
{
    folders.AddBackground("A", kFivePictures);
    folders.AddBackground("B", kSixPictures);
    folders.AddBackground("C", kSixPictures);
    const RefPointer<Skybox> skybox = MakeSkybox();
    ASSERT_TRUE(skybox->Initialize());
    EXPECT_EQ(Names(*skybox), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(skybox->GetCurrent(), 0u);
    ASSERT_EQ(skybox->GetFaceMeshes().GetSize(), 6u);
    Material* shownFirst = FirstFaceMaterial(*skybox);

    skybox->Next();
    EXPECT_EQ(skybox->GetCurrent(), 1u);
    EXPECT_NE(FirstFaceMaterial(*skybox), shownFirst);
    skybox->Next();
    EXPECT_EQ(skybox->GetCurrent(), 0u);
}

TEST_F(SkyboxTest, SevenPicturesMakeABackgroundUnusableAndNextWithoutAnyDoesNothing)
{
    // 1.png and 1.jpg count separately, which makes seven pictures.
    folders.AddBackground("A", {"1.png", "1.jpg", "2.png", "3.png", "4.png", "5.png", "6.png"});
    const RefPointer<Skybox> skybox = MakeSkybox();
    EXPECT_FALSE(skybox->Initialize());
    EXPECT_TRUE(skybox->GetFolders().IsEmpty());
    EXPECT_TRUE(skybox->GetFaceMeshes().IsEmpty());
    // With nothing listed these calls must be harmless. Render has no expectation, so returning
    // from it is the whole check.
    skybox->Next();
    EXPECT_FALSE(skybox->Select(String("A")));
    skybox->Render();
}

TEST_F(SkyboxTest, SelectingTheShownBackgroundReloadsNothing)
{
    folders.AddBackground("B", kSixPictures);
    folders.AddBackground("C", kSixPictures);
    const RefPointer<Skybox> skybox = MakeSkybox();
    ASSERT_TRUE(skybox->Initialize());
    Material* shown = FirstFaceMaterial(*skybox);
    EXPECT_TRUE(skybox->Select(String("B")));
    EXPECT_EQ(FirstFaceMaterial(*skybox), shown);
    EXPECT_TRUE(skybox->Select(String("C")));
    EXPECT_EQ(skybox->GetCurrent(), 1u);
    EXPECT_NE(FirstFaceMaterial(*skybox), shown);
    EXPECT_FALSE(skybox->Select(String("D")));
}

TEST_F(SkyboxTest, OnlyBackgroundsWithSixPicturesThatLoadStayListed)
{
    folders.AddBackground("B", kSixPictures);
    folders.AddBackground("C", kFivePictures);
    folders.AddBackground("D", kFivePictures);
    // Five good pictures and this one make six, so D passes the count and is listed at first.
    folders.AddBrokenPicture("D", "6.png");
    folders.AddBackground("E", kSixPictures);
    std::ofstream(folders.folder.Child("notes.txt")) << "not a background";
    const RefPointer<Skybox> skybox = MakeSkybox();
    ASSERT_TRUE(skybox->Initialize());
    EXPECT_EQ(Names(*skybox), (std::vector<std::string>{"B", "D", "E"}));

    // Next tries D, fails to load it, drops it from the list and goes on to E, which thereby moves
    // from index 2 to 1.
    skybox->Next();
    EXPECT_EQ(Names(*skybox), (std::vector<std::string>{"B", "E"}));
    EXPECT_EQ(skybox->GetCurrent(), 1u);
    skybox->Next();
    EXPECT_EQ(skybox->GetCurrent(), 0u);
}

} // namespace
