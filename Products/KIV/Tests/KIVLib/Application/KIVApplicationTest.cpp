/*
 * Tests the application's start-up work and the helpers around it: settling render options,
 * cleaning the user data folder, recent models, fonts, loader messages, sounds, PNG encoding,
 * tooltips and a ring mesh. The fixture serves folders of a temporary directory as the platform's
 * special folders, and Start() creates an application that records its message boxes. Preferences
 * are set after Start() and before the call under test, whose results are then read from the
 * store, the application or the disk. Drawing goes to a recorder in place of a real driver, so the
 * render tests can dictate its answers and see which shader sources reached it.
 */
#include "KIVLib/Application/KIVApplication.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/SystemUpdater.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Widgets/ExtendedTextTooltipAugmentation.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "ModelIO/ModelLoader.h"
#include "ModelIO/ModelLoaderError.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "Platform/Qt/FontPlatformFactory.h"
#include "../Tools/TestSounds.h"
#include "PreferencesStoreStartup.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Resources/TemporaryFolder.h"
#include "Support/TestText.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

const BasicArray<String>& ApplicationTestArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/Kivmaker")};
    return arguments;
}

// Records every message instead of showing it.
class RecordingApplication : public KIVApplication
{
public:
    explicit RecordingApplication(ApplicationStartup* startup)
        : KIVApplication(String("Kivmaker Test"), ApplicationTestArguments(), startup)
    {
    }

    // Answers 0 at once, so no test waits for a user. A record is the message, " / " and the
    // title, with nothing after the separator when there is no title; the loader tests search both
    // halves.
    int MessageBox(u32, const String& message, const String* title, const String*, const String*,
                   const String*) override
    {
        messages.push_back(ToStd(message) + " / " + (title ? ToStd(*title) : std::string()));
        return 0;
    }

    std::vector<std::string> messages;
};

// The renderer on a recorder, with the two abilities the set-up asks about chosen by the test.
class AbilityRender : public OpenGLRender
{
public:
    // The two overrides answer with these flags whatever the recorder would report, so the same
    // recorder set-up serves each combination of abilities.
    AbilityRender(const OpenGLDispatch& dispatch, bool withShaders, bool withFloatTextures)
        : OpenGLRender(0, dispatch), shaders(withShaders), floatTextures(withFloatTextures)
    {
    }

    bool SupportsShaders() const override { return shaders; }
    bool SupportsFloatTextures() const override { return floatTextures; }

private:
    bool shaders;
    bool floatTextures;
};

// Loader errors of the kinds the test names.
class FlaggedLoader : public ModelLoader
{
public:
    // Reads nothing and leaves the storage untouched; errors get in through Flag alone.
    bool Read(const AString&, StorageScene2&, u32) override { return false; }
    // Lets a test record an error of a chosen kind without having to prepare a broken file.
    void Flag(u32 kind) { RecordError(new Error(kind, String("test"))); }
};

// A user data folder, resources, assets and documents in a fresh folder, served as the
// special folders 2, 8, 9 and 3.
class KIVApplicationTest : public ::testing::Test
{
protected:
    // The folders must exist on disk before they are opened. They are installed here already, so
    // that code running before or during Start() finds them too.
    void SetUp() override
    {
        for (const char* name : {"support", "resources/Sound", "assets", "documents"})
            std::filesystem::create_directories(root.NativePath(name));
        const std::map<u32, std::string> folders = {
            {2, "support"}, {8, "resources"}, {9, "assets"}, {3, "documents"}};
        for (const auto& [id, name] : folders)
            opened[id] = root.Get()->OpenDirectory(String(name.c_str()), false);
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        InstallFolders();
    }

    // The application goes first, so that whatever it does while closing still meets the test's
    // folders and not the restored ones.
    void TearDown() override
    {
        application = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    // The lambda takes a copy of the map, and with it references that keep the directories open.
    // An id outside the map gets a null directory.
    void InstallFolders()
    {
        Platform::Get().SetSpecialDirectoryProvider([folders = opened](u32 id, bool) {
            const auto found = folders.find(id);
            return found == folders.end() ? RefPointer<Directory>() : found->second;
        });
    }

    // The desktop application installs the platform's folders as it starts.
    void Start()
    {
        application = Make<RecordingApplication>(&startup);
        // The clean-up test stores this same 2.1 as ApplicationVersion to stand for a finished
        // earlier start; the two have to agree.
        application->SetVersionText(String("2.1"));
        InstallFolders();
    }

    static RefPointer<PreferencesStore> Store() { return PreferencesStore::Get(); }

    // A key that nobody wrote still answers when it has a default, as Cleanup does, so "<missing>"
    // means neither a stored value nor a default.
    static std::string Preference(const char* key)
    {
        String value;
        return Store()->GetPreference(String(key), value) ? ToStd(value) : std::string("<missing>");
    }

    static void SetPreference(const char* key, const char* value)
    {
        Store()->SetPreference(String(key), String(value));
    }

    // Gives a native path for std::filesystem; without a name it is the user data folder itself.
    std::string UserData(const std::string& name = std::string()) const
    {
        return root.NativePath("support/VARO Company/Kivmaker Test" + (name.empty() ? "" : "/" + name));
    }

    // The user data folder is created first because opening an output file does not create its
    // parents.
    void MakeUserEntry(const std::string& name, bool folder)
    {
        std::filesystem::create_directories(UserData());
        if (folder)
            std::filesystem::create_directories(UserData(name));
        else
            std::ofstream(UserData(name)) << "x";
    }

    // The link itself is looked at and not its target. A link counts as present even when it
    // points nowhere, so the clean-up test can tell that the link was removed.
    bool UserEntryExists(const std::string& name) const
    {
        return std::filesystem::symlink_status(UserData(name)).type() !=
               std::filesystem::file_type::not_found;
    }

    // Declared first and so destroyed last, after the open directories and the application that
    // use files below it.
    VARO::TemporaryFolder root;
    // Start() hands out its address, so it has to outlive the application; being declared earlier
    // ensures that.
    Testing::PreferencesStoreStartup startup;
    std::map<u32, RefPointer<Directory>> opened;
    Platform::SpecialDirectoryProvider previousProvider;
    RefPointer<RecordingApplication> application;
};

// One row of the table: what the renderer can do, what is stored, what lies on disk, and what must
// be found afterwards. Rows are filled by position, so a new field needs a value at the same place
// in each of them.
struct RenderOptionsCase
{
    const char* name;
    bool shaders;
    bool floatTextures;
    const char* scene;
    const char* palette;
    const char* roundEdges;
    // 0: no round-edge shader folder, 1: an empty one, 2: one with a shader, 3: one with a
    // shader whose source is missing.
    int roundEdgeFolder;
    const char* expectedScene;
    const char* expectedPalette;
    const char* expectedRoundEdges;
    // True in exactly those rows where the palette keeps its shaders.
    bool expectedShaderColors;
    // Whether round edges can be offered is separate from whether they are switched on: in the row
    // "not asked for" they are offered while the preference stays at no.
    bool expectedOffered;
    // Whether a round-edge shader was compiled.
    bool expectedBuilt;
};

// Kind 0 writes nothing and relies on the caller to have removed an older folder. Kind 3 writes
// the shader's description and its vertex source but not the edge.frag that the description names,
// so the shader is found and yet cannot be built.
void WriteRoundEdgeFolder(const std::string& folder, int kind)
{
    if (kind == 0)
        return;
    std::filesystem::create_directories(folder);
    if (kind == 1)
        return;
    std::ofstream(folder + "/REShinyPlastic.sh")
        << "<Shader VertexShader=\"edge.vert\" PixelShader=\"edge.frag\"></Shader>";
    std::ofstream(folder + "/edge.vert") << "void main() { gl_Position = ftransform(); }";
    if (kind == 2)
        std::ofstream(folder + "/edge.frag") << "void main() { gl_FragColor = vec4(1.0); }";
}

// Without shaders the three preferences go to no. Losing the palette's shaders takes the round
// edges along but leaves the scene's alone. Round edges stay at yes in two rows only, with an
// empty folder and with a shader that builds.
TEST_F(KIVApplicationTest, RenderOptionsFollowTheStoredChoiceAndWhatTheRendererCanDo)
{
    const RenderOptionsCase cases[] = {
        {"no shaders", false, true, "yes", "yes", "yes", 1, "no", "no", "no", false, false, false},
        {"palette without shaders", true, true, "yes", "no", "yes", 2, "yes", "no", "no", false, true, false},
        {"empty folder counts", true, true, "yes", "yes", "yes", 1, "yes", "yes", "yes", true, true, false},
        {"missing shader folder", true, true, "yes", "yes", "yes", 0, "yes", "yes", "no", true, false, false},
        {"no float textures", true, false, "yes", "yes", "yes", 2, "yes", "yes", "no", true, true, true},
        {"not asked for", true, true, "yes", "yes", "no", 2, "yes", "yes", "no", true, true, false},
        {"round edges asked for", true, true, "yes", "yes", "yes", 2, "yes", "yes", "yes", true, true, true},
        {"shader not built", true, true, "yes", "yes", "yes", 3, "yes", "yes", "no", true, false, true},
        // Found but not built: whether it builds is seen when round edges are asked for.
        {"not asked, not built", true, true, "yes", "yes", "no", 3, "yes", "yes", "no", true, true, false},
    };
    for (const RenderOptionsCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The temporary folder lasts for the whole test, so the shaders of the previous row have
        // to go before this row's kind is written.
        std::filesystem::remove_all(root.NativePath("assets/Shaders"));
        WriteRoundEdgeFolder(root.NativePath("assets/Shaders/RoundEdge"), test.roundEdgeFolder);
        Start();
        SetPreference("UseShadersInScene", test.scene);
        SetPreference("UseShadersInPalette", test.palette);
        SetPreference("UseRoundEdges", test.roundEdges);
        OpenGLRecorder recorder;
        AnswerAsCapableDriver(recorder);
        // The recorder claims that compiling and linking succeed. A failed build in the kind 3
        // rows therefore comes from the missing source and not from the driver.
        recorder.SetInteger(GL_COMPILE_STATUS, GL_TRUE);
        recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
        const RefPointer<AbilityRender> render =
            Make<AbilityRender>(recorder.GetDispatch(), test.shaders, test.floatTextures);
        ASSERT_TRUE(render->Initialize());

        application->SettleRenderOptions(render.Get());

        EXPECT_EQ(Preference("UseShadersInScene"), test.expectedScene);
        EXPECT_EQ(Preference("UseShadersInPalette"), test.expectedPalette);
        EXPECT_EQ(Preference("UseRoundEdges"), test.expectedRoundEdges);
        EXPECT_EQ(render->GetUseShaderColors(), test.expectedShaderColors);
        // With kind 3 the answer depends on the preference: when round edges are asked for, the
        // build is tried, fails, and the offer is withdrawn; otherwise nothing is tried and the
        // offer stands.
        EXPECT_EQ(application->GetRoundEdgeShadersAvailable(), test.expectedOffered);
        // Judged by whether any shader source reached the driver. The row "shader not built"
        // therefore expects true, although its shader never becomes usable.
        EXPECT_EQ(!recorder.GetShaderSources().empty(), test.expectedBuilt);
        EXPECT_FALSE(application->IsPostProcessingEnabled());
        application = nullptr;
    }
}

TEST_F(KIVApplicationTest, TheEffectInUseIsStoredAndTheShaderFolderIsRequired)
{
    const std::string shaders = root.NativePath("assets/Shaders");
    std::filesystem::create_directories(shaders);
    std::ofstream(shaders + "/plain.vert") << "void main() { gl_Position = ftransform(); }";
    std::ofstream(shaders + "/plain.frag") << "void main() { gl_FragColor = vec4(1.0); }";
    // Both descriptions name the same two sources, which is enough for them to be found and read.
    for (const char* name : {"/ssao.sh", "/blur.sh"})
        std::ofstream(shaders + name)
            << "<Shader VertexShader=\"plain.vert\" PixelShader=\"plain.frag\"></Shader>";
    QImage randomVectors(4, 4, QImage::Format_ARGB32);
    randomVectors.fill(qRgba(128, 128, 255, 255));
    // Asserted, so that a picture that could not be written stops the test here and does not show
    // up later as a missing effect.
    ASSERT_TRUE(randomVectors.save(QString::fromStdString(shaders + "/SSAOVectorTexture.png"), "PNG"));

    struct Case
    {
        const char* stored;
        const char* sceneShaders;
        const char* expectedStored;
        bool expectedEnabled;
    };
    // A missing choice is stored as 0, while 7 and 1 stay as they were. Switching the scene's
    // shaders off disables the processing without touching the stored choice, so it is still there
    // when they come back.
    const Case cases[] = {{nullptr, "yes", "0", true}, {"7", "yes", "7", true}, {"1", "no", "1", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.stored ? test.stored : "missing");
        Start();
        SetPreference("UseShadersInScene", test.sceneShaders);
        SetPreference("UseShadersInPalette", "yes");
        if (test.stored)
            SetPreference("SelectedPostProcessingEffect", test.stored);
        else
            Store()->RemovePreference(String("SelectedPostProcessingEffect"));
        // A fresh recorder for each case, so that the sources counted below belong to this start
        // alone.
        OpenGLRecorder recorder;
        AnswerAsCapableDriver(recorder);
        recorder.SetInteger(GL_COMPILE_STATUS, GL_TRUE);
        recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
        const RefPointer<AbilityRender> render = Make<AbilityRender>(recorder.GetDispatch(), true, true);
        ASSERT_TRUE(render->Initialize());

        EXPECT_TRUE(application->SettleRenderOptions(render.Get()));
        EXPECT_TRUE(recorder.GetShaderSources().empty()) << "an effect's shader was built at start";

        // Only the ambient occlusion has its shaders here.
        EXPECT_EQ(application->GetPostProcessingEffects().GetSize(), 1u);
        EXPECT_EQ(application->GetAuxiliaryPostProcessingEffects().GetSize(), 1u) << "the choice of none";
        EXPECT_EQ(application->IsPostProcessingEnabled(), test.expectedEnabled);
        EXPECT_EQ(Preference("SelectedPostProcessingEffect"), test.expectedStored);
        application = nullptr;
    }

    // Without its shader folder the post processor, and so the set-up, fails.
    std::filesystem::remove_all(shaders);
    Start();
    OpenGLRecorder recorder;
    AnswerAsCapableDriver(recorder);
    const RefPointer<AbilityRender> render = Make<AbilityRender>(recorder.GetDispatch(), true, true);
    EXPECT_FALSE(application->SettleRenderOptions(render.Get()));
    EXPECT_FALSE(application->IsPostProcessingEnabled());
    application = nullptr;
}

TEST_F(KIVApplicationTest, TheFirstStartCleansExactlyTheLibraryAndPalettesAndTheNextStartNothing)
{
    // The names dbextra and palettes-old, like the file DB.ZOK.bak, resemble what is cleaned and
    // must survive. They would be lost if names were matched by their beginning.
    for (const char* folder : {"db", "Palettes", "dbextra", "palettes-old", "Models"})
        MakeUserEntry(folder, true);
    MakeUserEntry("db.zok", false);
    MakeUserEntry("DB.ZOK.bak", false);
    // A link named like the library is removed itself; what it points to stays.
    std::filesystem::create_directories(root.NativePath("outside"));
    std::ofstream(root.NativePath("outside/keep.txt")) << "keep";
    // The folder made above has to give way, because a link cannot be created under a name that is
    // taken.
    std::filesystem::remove_all(UserData("Palettes"));
    std::filesystem::create_directory_symlink(root.NativePath("outside"), UserData("Palettes"));
    Start();

    ASSERT_TRUE(application->DoStartupChecks());

    for (const char* gone : {"db", "db.zok", "Palettes"})
        EXPECT_FALSE(UserEntryExists(gone)) << gone;
    for (const char* kept : {"dbextra", "palettes-old", "Models", "DB.ZOK.bak"})
        EXPECT_TRUE(UserEntryExists(kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(root.NativePath("outside/keep.txt")));
    // The finished clean-up is noted in the store, for the next start to see.
    EXPECT_EQ(Preference("Cleanup"), "0");

    // The start-up writes the version after the checks; the library is installed again.
    SetPreference("ApplicationVersion", "2.1");
    MakeUserEntry("db", true);
    MakeUserEntry("db.zok", false);
    // The stored version now equals the running one and Cleanup stands at 0, so the newly made
    // library has to be left alone.
    ASSERT_TRUE(application->DoStartupChecks());
    EXPECT_TRUE(UserEntryExists("db"));
    EXPECT_TRUE(UserEntryExists("db.zok"));
}

TEST_F(KIVApplicationTest, CleaningRefusesNamesThatLeaveTheFolderAndCanBeSwitchedOff)
{
    MakeUserEntry("db", true);
    std::filesystem::create_directories(root.NativePath("support/VARO Company/victim"));
    Start();
    // Seen from the user data folder, this leads to support/VARO Company/victim, the folder
    // created above. The name is refused, so that folder stays.
    SetPreference("userBrickDBDirName", "../victim");
    SetPreference("userPalettesDirName", "/");

    ASSERT_TRUE(application->DoStartupChecks());
    EXPECT_TRUE(std::filesystem::exists(root.NativePath("support/VARO Company/victim")));
    // The usual db folder is still cleaned, although the preference names a different one.
    EXPECT_FALSE(UserEntryExists("db"));

    MakeUserEntry("db", true);
    Store()->RemovePreference(String("Cleanup"));
    // With the checks switched off the call still reports success, but it cleans nothing, so db
    // survives even though Cleanup was removed.
    SetPreference("doSTARTUPchecks", "no");
    ASSERT_TRUE(application->DoStartupChecks());
    EXPECT_TRUE(UserEntryExists("db"));
    String ignored;
    // Only the default answers: nothing wrote the key.
    EXPECT_EQ(Preference("Cleanup"), "0");
}

// The stored text is split at #, and a single entry "none" is dropped wherever it stands:
// "none#none" leaves one, and "/a.qbz#none#/b.qbz" leaves the two paths. An empty text gives no
// entries, not one empty entry.
TEST_F(KIVApplicationTest, RecentModelsDropOneStoredNone)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"none", {}},
        {"", {}},
        {"/a.qbz#none#/b.qbz", {"/a.qbz", "/b.qbz"}},
        {"none#none", {"none"}},
        {"/a.qbz", {"/a.qbz"}},
    };
    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE(stored);
        Start();
        SetPreference("RecentModels", stored);
        application->ReadRecentModels();
        std::vector<std::string> read;
        for (const String& path : application->GetRecentModels())
            read.push_back(ToStd(path));
        EXPECT_EQ(read, expected);
        application = nullptr;
    }
}

TEST_F(KIVApplicationTest, TheFontTableHasItsKindsSizesAndColours)
{
    Start();
    const RefPointer<ObjectFactory> factory = Make<ObjectFactory>();
    // CreateFonts gets its fonts from this factory, so the platform's kind has to be registered
    // for Font before the call.
    factory->RegisterSpecific(typeid(Font), Make<FontPlatformFactory>().Get());

    ASSERT_TRUE(application->CreateFonts(factory.Get()));

    ASSERT_NE(application->GetFont(19), nullptr);
    // The table ends at index 19, and one past it must answer null.
    EXPECT_EQ(application->GetFont(20), nullptr);
    EXPECT_EQ(application->GetFont(15)->GetColor(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(application->GetFont(19)->GetColor(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Size and boldness are asked of the platform's font class. The cast gives null for any other
    // kind, which the assertion catches before the reads below.
    const auto* title = dynamic_cast<FontPlatform*>(application->GetFont(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetSize(), 14.0f);
    EXPECT_TRUE(title->IsBold());
}

// The camera error is recorded first but shown second: the order comes from the kinds of error and
// not from the sequence in which the loader met them.
TEST_F(KIVApplicationTest, LoaderMessagesComeInTheirOrderWithTheLoadTitle)
{
    Start();
    const RefPointer<FlaggedLoader> loader = Make<FlaggedLoader>();
    loader->Flag(ModelLoader::cameraError);
    loader->Flag(ModelLoader::pathError);

    KIVUtilities::Get()->ShowLoaderErrors(loader.Get());

    ASSERT_EQ(application->messages.size(), 2u);
    // Without text tables the keys show through.
    EXPECT_NE(application->messages[0].find("PATH_LOADFILEERROR"), std::string::npos)
        << application->messages[0];
    EXPECT_NE(application->messages[1].find("CAMERA_LOADFILEERROR"), std::string::npos)
        << application->messages[1];
    EXPECT_NE(application->messages[1].find("UNABLETOLOADFILE"), std::string::npos)
        << application->messages[1];
    EXPECT_FALSE(KIVUtilities::Get()->EvaluateLoaderErrors(loader.Get(), nullptr));
}

// Shown from another thread, a message is only queued, and SystemUpdater's Update delivers it on
// the thread that calls it. The second Update shows that the queue was emptied and nothing is
// repeated.
TEST_F(KIVApplicationTest, ALoadingThreadsMessagesWaitForTheMainThread)
{
    Start();
    const RefPointer<FlaggedLoader> loader = Make<FlaggedLoader>();
    loader->Flag(ModelLoader::partError);

    std::thread loading([&loader] { KIVUtilities::Get()->ShowLoaderErrors(loader.Get()); });
    // Joining first makes the next check meaningful: the thread has finished, so an empty list
    // means that the message is waiting and not that it is still to come.
    loading.join();
    EXPECT_TRUE(application->messages.empty());

    SystemUpdater::Get()->Update();
    ASSERT_EQ(application->messages.size(), 1u);
    EXPECT_NE(application->messages[0].find("PART_LOADFILEERROR"), std::string::npos);
    SystemUpdater::Get()->Update();
    EXPECT_EQ(application->messages.size(), 1u);
}

TEST_F(KIVApplicationTest, SoundsLoadOnlyWhileSwitchedOnAndPresent)
{
    WriteWave(root.NativePath("resources/Sound/IA_pause.mp3"));
    Start();
    KIVUtilities* utilities = KIVUtilities::Get();
    SetPreference("PlaySound", "yes");
    EXPECT_NE(utilities->LoadSound(String("IA_pause.mp3")), nullptr);
    // This file was never written, so the answer is null even with sounds switched on.
    EXPECT_EQ(utilities->LoadSound(String("IA_drop.mp3")), nullptr);

    // The key is spelled differently from the one above on purpose. Null for a file that does
    // exist requires both spellings to reach the same preference.
    SetPreference("PLAYSOUND", "no");
    EXPECT_EQ(utilities->LoadSound(String("IA_pause.mp3")), nullptr);
}

// Reads the picture's header by hand. A PNG starts with 8 bytes of signature, then come 4 of
// length and the 4 letters IHDR at offset 12; the width stands at 16 and the height at 20.
TEST_F(KIVApplicationTest, ASurfaceEncodesToAPNGOfItsSize)
{
    std::vector<u8> pixels(64 * 64 * 4, 0x80);
    KIVUtilities::Surface surface;
    surface.width = 64;
    surface.height = 64;
    surface.bytesPerRow = 64 * 4;
    // The surface only points at the pixels, so the vector has to live until the encoding is done.
    surface.pixels = pixels.data();

    const RefPointer<DataStreamWithDataRef> png = KIVUtilities::Get()->EncodePNG(surface);

    ASSERT_NE(png, nullptr);
    // The header fields read below end at byte 23, so this guards those reads.
    ASSERT_GT(png->GetSize(), 24u);
    const u8* bytes = png->GetData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 12, 4), "IHDR");
    // PNG stores its numbers with the highest byte first: 0, 0, 0, 64 reads as 64 on any machine.
    auto bigEndian = [bytes](u32 at) {
        return (u32(bytes[at]) << 24) | (u32(bytes[at + 1]) << 16) | (u32(bytes[at + 2]) << 8) |
               bytes[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 64u);
    EXPECT_EQ(bigEndian(20), 64u);
    // A surface without pixels gives null and not an empty picture.
    surface.pixels = nullptr;
    EXPECT_EQ(KIVUtilities::Get()->EncodePNG(surface), nullptr);
}

// Pictures read back from drawing are not premultiplied: a half-transparent pixel keeps its colour,
// and the transparent background keeps the light grey it was cleared to.
TEST_F(KIVApplicationTest, AStraightAlphaSurfaceEncodesItsColoursUnchanged)
{
    // Blue, green, red, alpha: opaque red, half-transparent blue, transparent light grey.
    const std::vector<u8> pixels = {0, 0, 200, 255, 220, 40, 10, 128, 204, 204, 204, 0};
    KIVUtilities::Surface surface;
    surface.width = 3;
    surface.height = 1;
    // Three pixels of four bytes each, with no padding at the end of the row.
    surface.bytesPerRow = 12;
    surface.pixels = pixels.data();
    // Without this flag the colours would count as already multiplied by alpha. Dividing them out
    // again would push the blue of 220 at alpha 128 beyond 255, and the grey at alpha 0 would be
    // lost.
    surface.straightAlpha = true;

    const RefPointer<DataStreamWithDataRef> png = KIVUtilities::Get()->EncodePNG(surface);

    ASSERT_NE(png, nullptr);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png->GetData(), static_cast<int>(png->GetSize()), "PNG"));
    // The decoder chooses its own format; ARGB32 is not premultiplied, so the pixels can be
    // compared with the input directly.
    decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.width(), 3);
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(200, 0, 0, 255));
    // The bytes 220, 40, 10, 128 come back as red 10, green 40, blue 220: the order changes but
    // the values do not.
    EXPECT_EQ(decoded.pixel(1, 0), qRgba(10, 40, 220, 128));
    EXPECT_EQ(decoded.pixel(2, 0), qRgba(204, 204, 204, 0));
}

TEST_F(KIVApplicationTest, AnExtendedTooltipFollowsTheApplicationsSetting)
{
    Start();
    const RefPointer<ExtendedTextTooltipAugmentation> tooltip =
        Make<ExtendedTextTooltipAugmentation>(nullptr, String("Brick"), String("Brick 2 x 4, red"));
    EXPECT_EQ(ToStd(tooltip->GetText()), "Brick");

    // The tooltip already exists at this point, so the text is chosen when it is asked for and not
    // when the tooltip is made.
    application->SetShowExtendedTooltip(true);
    EXPECT_EQ(ToStd(tooltip->GetText()), "Brick 2 x 4, red");

    const RefPointer<ExtendedTextTooltipAugmentation> other =
        Make<ExtendedTextTooltipAugmentation>(nullptr, String("Plate"), String("Plate 1 x 1, blue"));
    // Both texts are taken over: the long one shows now, and the short one appears once the
    // setting is off again.
    tooltip->CopyTexts(*other);
    EXPECT_EQ(ToStd(tooltip->GetText()), "Plate 1 x 1, blue");
    application->SetShowExtendedTooltip(false);
    EXPECT_EQ(ToStd(tooltip->GetText()), "Plate");
}

// Each step round the ring has a lower and an upper vertex. Four segments need five steps, since
// the first position is repeated to close the ring with its own texture coordinates: 5 * 2 = 10.
TEST(KIVUtilitiesRingTest, ARingOfFourSegmentsHasTenVerticesRoundTheYAxis)
{
    OpenGLRecorder recorder;
    AnswerAsCapableDriver(recorder);
    const RefPointer<OpenGLRender> render = Make<OpenGLRender>(0, recorder.GetDispatch());
    ASSERT_TRUE(render->Initialize());
    const float height = 0.5f;

    const RefPointer<VertexBuffer> ring =
        KIVUtilities::Get()->CreateCircleMesh(render.Get(), false, height, 4);

    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetVertexCount(), 10u);
    u32 stride = 0;
    const float* positions = ring->GetPositions(stride, 0);
    ASSERT_NE(positions, nullptr);
    // A stride of 0 means that the floats are packed without gaps, three to a position; otherwise
    // it is in bytes and is turned into floats.
    const u32 step = stride == 0 ? 3 : stride / sizeof(float);
    EXPECT_FLOAT_EQ(positions[0], 1.0f);
    EXPECT_FLOAT_EQ(positions[1], -height / 2.0f);
    // Vertex 3 is the upper one of the second step. A quarter turn takes it from x = 1 to z = 1,
    // at a radius of 1 and at half the height, 0.25.
    EXPECT_NEAR(positions[3 * step + 0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(positions[3 * step + 1], height / 2.0f);
    EXPECT_FLOAT_EQ(positions[3 * step + 2], 1.0f);
    const float* coordinates = ring->GetTextureCoordinates(stride, 0);
    ASSERT_NE(coordinates, nullptr);
    const u32 pair = stride == 0 ? 2 : stride / sizeof(float);
    // The second half of the texture, once round per quarter turn.
    EXPECT_FLOAT_EQ(coordinates[0], 0.5f);
    // The first coordinate runs across the ring's height, 0.5 at lower vertex 0 and 1.0 at upper
    // vertex 1. The second runs round it and has reached 1.0 at vertex 2, one segment on.
    EXPECT_FLOAT_EQ(coordinates[1 * pair], 1.0f);
    EXPECT_FLOAT_EQ(coordinates[2 * pair + 1], 1.0f);
    // Without a renderer there is no buffer to create, and the answer is null.
    EXPECT_EQ(KIVUtilities::Get()->CreateCircleMesh(nullptr, false, height, 4), nullptr);
}

} // namespace
} // namespace VARO
