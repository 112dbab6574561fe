#include "KIVLib/Modes/HTMLBICommand.h"
#include "KIVLib/Modes/HTMLBIGenerator.h"

#include "../Modes/BGModeTestSupport.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIGenerator.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/UndoManager.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "PaletteAssemblies.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/FilePanels.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedLibrary.h"
#include "Storage/Path.h"
#include "Support/OpenGLGuiFixture.h"
#include "Support/TemporaryFolder.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/ControlTestSupport.h"
#include "UI/ProgressBarDialog.h"
#include "UI/RenderControlManager.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kExportRed = 21;
constexpr u32 kExportBlue = 23;

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison.
std::string ReadWhole(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the missing parent folders and replaces an existing file. The stream is a temporary, so
// the text is flushed and closed when the statement ends and the export can read it at once. An
// empty text still leaves an empty file.
void WriteWhole(const std::string& native, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << text;
}

// The application object as far as the export needs it: the model's name and alerts that
// are answered from a list and recorded.
class ExportApplication : public ApplicationServices
{
public:
    // The object is registered for exactly its own lifetime, which lets the export reach it
    // without being handed a pointer.
    ExportApplication() { Register(this); }
    ~ExportApplication() override { Unregister(this); }

    int MessageBox(u32 kind, const String& message, const String*, const String*, const String*,
                   const String*) override
    {
        // Each alert is kept as its kind, a space and its text, so a test can tell a question from
        // an error by the leading number: kind 1 with text "Replace" is stored as "1 Replace".
        alerts.push_back(std::to_string(kind) + " " + message.ToUTF8().GetData());
        return answer;
    }
    String GetDocumentName() const override { return documentName; }
    bool SaveModelForUpload(BrickConnectSceneControl*, const Path&, const String&, const String&, bool,
                            ModalControl*) override
    {
        return false;
    }

    // The overrides from here on are inert: they do nothing or return null, false, zero or an
    // empty object. GetName and GetPendingOpenFile return the document name only because a String
    // reference has to refer to something that outlives the call.
    const String& GetName() const override { return documentName; }
    RefPointer<Directory> GetUserDataDirectory() override { return nullptr; }
    const String& GetPendingOpenFile() const override { return documentName; }
    Window* GetMainWindow() const override { return nullptr; }
    Font* GetFont(u32) override { return nullptr; }
    void AddButtonClickSound(ButtonControl*) override {}
    BitmapMask* GetMaskerBitmapMask() const override { return nullptr; }
    BrickPalette* GetBrickPalette() const override { return nullptr; }
    KIVBrands GetBrand() const override { return KIVBrands(); }
    void SetBrand(KIVBrands) override {}
    bool IsBrontelBrand() const override { return false; }
    u32 GetBrandOrder() const override { return 0; }
    bool GetShowExtendedTooltip() const override { return false; }
    void SetShowExtendedTooltip(bool) override {}
    void SetOnline(bool) override {}
    bool IsOnline() const override { return false; }
    void SetForceSave(bool) override {}
    void SetGenerateBIOnSave(bool) override {}
    const BasicArray<String>& GetRecentModels() const override { return recent; }
    void RemoveRecentModels(const BasicArray<String>&) override {}
    BrickConnectSceneControl* GetBuildingView() const override { return nullptr; }
    const Path& GetDocumentPath() const override { return documentPath; }
    bool NewDocument() override { return false; }
    bool OpenFile(const Path&) override { return false; }
    bool OpenStoredModel(const Path&, StorageScene2*) override { return false; }
    bool SaveDocumentAs() override { return false; }
    bool RefuseWhileModelLoads(const BrickConnectSceneControl*) override { return false; }
    bool ImportModelFromPath(const Path&, ModelLoaderHandler*) override { return false; }
    bool ImportModelWithDialog(ModelLoaderHandler*) override { return false; }
    bool ImportModel(StorageScene2*, ModelLoaderHandler*) override { return false; }
    bool ExportModel() override { return false; }
    void SetEditModeActive(bool) override {}
    void SetEditCommand(Command*) override {}
    void SetCurrentModeCommand(Command*) override {}

    // Left empty, the name makes the export use "No Name" in its title and file names.
    String documentName;
    // Returned for every alert, whatever it asks. In the overwrite question 0 goes ahead and 1
    // leaves the existing output alone.
    int answer = 0;
    std::vector<std::string> alerts;

private:
    BasicArray<String> recent;
    Path documentPath;
};

// Chooses the export folder in every folder panel.
class ChosenFolder : public FilePanelResponder
{
public:
    void Answer(const FilePanelRequest&, FilePanelAnswer& answer) override
    {
        // An empty folder stands for a cancelled panel, so a test cancels by clearing native.
        answer.confirmed = !native.empty();
        answer.nativePath = String(native.c_str());
        // Cancelled panels are counted as well, so the number tells whether the export got as far
        // as asking.
        ++asked;
    }
    std::string native;
    int asked = 0;
};

// Records what would open in the web browser.
class RecordingDesktop : public DesktopProvider
{
public:
    // Nothing is recorded here: a page opened by this call instead of OpenPathAsURL would be
    // missing from the list.
    bool OpenURL(const String&) override { return false; }
    bool OpenPathAsURL(const Path& path) override
    {
        // Converted to the native form so that a test can compare it with a path of the export
        // folder.
        opened.push_back(Platform::PathToNativePath(path.GetString(true)).ToUTF8().GetData());
        return true;
    }
    bool OpenFile(const Path&, bool) override { return false; }
    std::vector<std::string> opened;
};

// The texts of the five templates.
struct TemplateFiles
{
    // TestTemplates fills these by position. They are all strings, so a changed order still
    // compiles but puts the texts into the wrong template files.
    std::string page;
    std::string step;
    std::string palette;
    std::string part;
    std::string element;
};

// Three steps: a red 2x4 brick, a second red one, a blue one; exported with the building view
// of the shipped library, from templates of the test's own unless it asks for the shipped ones.
class HTMLBIGeneratorGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        // An 800 by 600 framebuffer takes the place of the window's. Renderer, view and camera
        // projection get the same size, which is also the size expected of the step pictures.
        QOpenGLFramebufferObject& windowBuffer = context.BindFramebuffer(800, 600);
        render->SetWindowFramebufferSource([&windowBuffer] { return windowBuffer.handle(); });
        render->OnResize(Vector2(800.0f, 600.0f), Vector2(800.0f, 600.0f));
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = new RenderControlManager(window.Get(), render.Get());
        ASSERT_TRUE(controls->Initialize());
        view = new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        view->SetRectangle(Vector2(), Vector2(800.0f, 600.0f), false);
        // The camera sits above the origin and looks straight down. The up vector is therefore
        // along Z, because Y would be parallel to the line of sight.
        view->GetCamera()->SetView(Vector3(0.0f, 40.0f, 0.0f), Vector3(), Vector3(0.0f, 0.0f, -1.0f));
        view->GetCamera()->UpdateProjection(800.0f, 600.0f);
        // The bricks lie side by side along X, 8 apart, so none covers another from above.
        ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001,
                                                         Vector3(-8.0f, 0.0f, 0.0f), kExportRed));
        ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001,
                                                         Vector3(0.0f, 0.0f, 0.0f), kExportRed));
        ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001,
                                                         Vector3(8.0f, 0.0f, 0.0f), kExportBlue));
        std::vector<Brick*> sceneBricks;
        for (const RefPointer<Brick>& brick : view->GetScene()->GetBricks())
            sceneBricks.push_back(brick.Get());
        bricks = InstructionBricksOf(sceneBricks);
        // One step for each brick, in scene order: red, red, blue.
        guide = std::make_unique<StepThroughApplication>(view->GetScene());
        for (const RefPointer<BIBrickPrimitive>& brick : bricks)
            guide->AddStep({brick.Get()});
        // The mode gets a plain pointer to the guide, so the guide must stay alive until the mode
        // is released.
        mode = Make<StepThroughMode>(controls.Get(), window.Get(), view.Get(), guide.get());
        command = Make<HTMLBICommand>(view.Get(), controls.Get(), manager.Get(), mode.Get(), nullptr);
        // The generator comes from the command, so whatever replaces the command has to replace
        // this pointer as well.
        generator = command->GetGenerator();
        // Remembered before Generate first swaps the provider, which it puts back from here after
        // each start.
        previousAssets = Platform::Get().GetSpecialDirectoryProvider();
        // The panel and the desktop are members of this fixture registered by address, so TearDown
        // has to unregister them before they are destroyed.
        SetFilePanelResponder(&panel);
        Platform::Get().SetDesktopProvider(&desktop);
        panel.native = exportFolder.Native();
        WriteTemplates(TestTemplates());
        // A file beside the templates, to show that their Images folder is copied into the export.
        WriteWhole(assets.Child("Templates/Images/logo.svg"), "<svg/>");
    }

    void TearDown() override
    {
        Platform::Get().SetDesktopProvider(nullptr);
        SetFilePanelResponder(nullptr);
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the objects made there
        // may still be null.
        if (command)
            command->FinalRelease();
        command = nullptr;
        generator = nullptr;
        // The command goes before the mode it was built on, the mode before its guide, and the
        // guide before the bricks of its steps.
        mode = nullptr;
        guide.reset();
        bricks.clear();
        view = nullptr;
        if (controls)
            controls->Shutdown();
        controls = nullptr;
        // The manager was initialized with the renderer, so it is shut down and released before
        // the base's TearDown.
        manager->Shutdown();
        manager = nullptr;
        undo = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    // Tiny templates whose expanded page can be written out in full in a test. The steps
    // placeholder stands twice in the page, so replacing only its first occurrence would show. The
    // title uses the name with its fallback and the brackets use the bare name, so the two differ
    // for an unnamed model: "No Name" and nothing.
    static TemplateFiles TestTemplates()
    {
        return {"<title>#ModelNameOrNoName#</title>[#ModelName#]<ul>#PaletteList#</ul>"
                "<img src=\"#ImageDir#/#OverviewImage#\" #OverviewImageSize#>#BISteps#"
                "<ol>#ElementList#</ol>#MaxStepNumber#/#BrickCount#<again>#BISteps#</again>",
                "<s>#StepNumber#:#PartList#<img src=\"#ImageDir#/#StepImage#\"></s>",
                "<li>#PaletteName#</li>", "<p>#BrickImage#x#BrickAmount#</p>",
                "<e>#BrickImage#x#BrickCount#</e>"};
    }

    // Takes effect at the next Generate, and replaces the templates written before.
    void WriteTemplates(const TemplateFiles& files)
    {
        WriteWhole(assets.Child("Templates/BITemplate.html"), files.page);
        WriteWhole(assets.Child("Templates/BIStepTemplate.html"), files.step);
        WriteWhole(assets.Child("Templates/BIPaletteListTemplate.html"), files.palette);
        WriteWhole(assets.Child("Templates/PartListTemplate.html"), files.part);
        WriteWhole(assets.Child("Templates/ElementListTemplate.html"), files.element);
    }

    // The templates come from the test's folder only while the export reads them.
    bool Generate()
    {
        const RefPointer<Directory> testAssets = ShippedLibrary::OpenFolder(assets.Native());
        // The lambda holds its own copies of the provider and the folder, so it does not depend on
        // this fixture's members.
        const Platform::SpecialDirectoryProvider shipped = previousAssets;
        // Only id 9 is redirected to the test's folder. The other ids go on to the shipped
        // provider, because the library and the renderer may still need their own files.
        Platform::Get().SetSpecialDirectoryProvider(
            [shipped, testAssets](u32 id, bool user) { return id == 9 ? testAssets : shipped(id, user); });
        // The result is kept so that the provider is put back before returning, whether the export
        // started or not.
        const bool started = generator->Generate(nullptr);
        Platform::Get().SetSpecialDirectoryProvider(previousAssets);
        return started;
    }

    // Ticks until the export ends; false when it never does.
    bool RunToEnd()
    {
        // The generator moves on only when Update is called. The limit of 200 ticks turns an
        // export that hangs into a failed check instead of an endless test.
        for (int tick = 0; tick < 200 && generator->IsRunning(); ++tick)
            generator->Update();
        return !generator->IsRunning();
    }

    // The name may hold a subfolder, such as the images folder followed by a picture's name.
    std::string Output(const std::string& name) const { return exportFolder.Child(name); }

    // The order of the members matters: the library is built from the preferences, and the manager
    // from the library.
    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&library);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    FakeControlKitServices kit;
    RefPointer<RenderControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    std::vector<RefPointer<BIBrickPrimitive>> bricks;
    std::unique_ptr<StepThroughApplication> guide;
    RefPointer<StepThroughMode> mode;
    RefPointer<HTMLBICommand> command;
    RefPointer<HTMLBIGenerator> generator;
    // Registers itself when the fixture is constructed, so it is already in place when SetUp makes
    // the view and the command.
    ExportApplication application;
    ChosenFolder panel;
    RecordingDesktop desktop;
    TemporaryFolder assets{"htmlbi-assets"};
    TemporaryFolder exportFolder{"htmlbi-export"};
    Platform::SpecialDirectoryProvider previousAssets;
    // The names for a model without a name. Tests that set documentName spell out their own.
    const std::string pageName = "Building Instructions [No Name].html";
    const std::string imagesName = "Building Instructions [No Name]-images";
};

// Counts the mostly opaque pixels whose chosen channel leads both others by more than 40. (30, 60,
// 160) counts as blue, since 160 is above 70 and 100; a grey counts as neither. A null picture has
// no pixels and gives 0.
int CountColour(const QImage& picture, bool blue)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
    {
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            count += blue ? (b > r + 40 && b > g + 40) : (r > g + 40 && r > b + 40);
        }
    }
    return count;
}

TEST_F(HTMLBIGeneratorGuiTest, ExportsThePageTheStepAndBrickPicturesAndOpensThePage)
{
    ASSERT_TRUE(Generate());
    EXPECT_FALSE(command->GetEnable()) << "disabled while the export runs";
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(command->GetEnable());
    EXPECT_TRUE(application.alerts.empty());

    // In the page the folder name is percent-encoded, a space as %20 and the brackets as %5B and
    // %5D, while the folder on disk keeps the plain name.
    const std::string dir = "Building%20Instructions%20%5BNo%20Name%5D-images";
    // Steps 1 and 2 name the same picture because brick pictures are numbered by distinct brick,
    // not by step; the blue brick of step 3 is the second kind and gets Brick1.
    const std::string steps = "<s>1:<p>Brick0.pngx1</p><img src=\"" + dir +
                              "/Step1.png\"></s>"
                              "<s>2:<p>Brick0.pngx1</p><img src=\"" +
                              dir +
                              "/Step2.png\"></s>"
                              "<s>3:<p>Brick1.pngx1</p><img src=\"" +
                              dir + "/Step3.png\"></s>";
    // The overview picture is that of the last step, and the element list adds up over the steps:
    // two red and one blue. "3/3" is three steps and three bricks.
    EXPECT_EQ(ReadWhole(Output(pageName)), "<title>No Name</title>[]<ul></ul><img src=\"" + dir +
                                               "/Step3.png\" height=\"600\" width=\"800\">" + steps +
                                               "<ol><e>Brick0.pngx2</e><e>Brick1.pngx1</e></ol>3/3<again>" +
                                               steps + "</again>");
    for (const char* step : {"Step1.png", "Step2.png", "Step3.png"})
    {
        const QImage picture(QString::fromStdString(Output(imagesName + "/" + step)));
        // A missing or unreadable file loads as a null picture of size 0x0 and fails here.
        EXPECT_EQ(picture.size(), QSize(800, 600)) << step;
    }
    const QImage lastStep(QString::fromStdString(Output(imagesName + "/Step3.png")));
    EXPECT_GT(CountColour(lastStep, true), 100) << "the blue brick of the last step is shown";
    const QImage red(QString::fromStdString(Output(imagesName + "/Brick0.png")));
    const QImage blue(QString::fromStdString(Output(imagesName + "/Brick1.png")));
    ASSERT_EQ(red.size(), QSize(64, 64));
    ASSERT_EQ(blue.size(), QSize(64, 64));
    EXPECT_GT(CountColour(red, false), 50);
    // No blue at all shows that the red brick was drawn alone, without its neighbour in the model.
    EXPECT_EQ(CountColour(red, true), 0);
    EXPECT_GT(CountColour(blue, true), 50);
    // Three bricks but only two kinds, so there must be no third picture.
    EXPECT_FALSE(std::filesystem::exists(Output(imagesName + "/Brick2.png")));
    EXPECT_EQ(ReadWhole(Output(imagesName + "/Images/logo.svg")), "<svg/>");

    ASSERT_EQ(desktop.opened.size(), 1u);
    // Compared as paths, so a doubled separator makes no difference.
    EXPECT_EQ(std::filesystem::path(desktop.opened[0]), std::filesystem::path(Output(pageName)));
    String kept;
    // The chosen folder is kept as a preference in the platform's own path form, so it is
    // converted back before comparing.
    ASSERT_TRUE(Preferences::Get()->GetPreference(String("UserBIDirectory"), kept));
    EXPECT_EQ(std::filesystem::path(Platform::PathToNativePath(kept).ToUTF8().GetData()),
              std::filesystem::path(exportFolder.Native()));
}

// The name contains a placeholder of its own. If its # signs were not escaped, a later replacement
// could expand it again inside the page.
TEST_F(HTMLBIGeneratorGuiTest, AModelNameIsEscapedInThePageAndEncodedInItsFileReferences)
{
    application.documentName = String("#ModelName# & <b>");
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(RunToEnd());
    // On disk the name stands as it is, with # and angle brackets, since neither escaping applies
    // to file names.
    const std::string page = ReadWhole(Output("Building Instructions [#ModelName# & <b>].html"));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // page begins with the text.
    EXPECT_EQ(
        page.rfind("<title>&#35;ModelName&#35; &amp; &lt;b&gt;</title>[&#35;ModelName&#35; &amp; &lt;b&gt;]",
                   0),
        0u)
        << page;
    // In a reference a bare # would begin a fragment and cut the path short, so it has to appear
    // as %23.
    EXPECT_NE(
        page.find("src=\"Building%20Instructions%20%5B%23ModelName%23%20%26%20%3Cb%3E%5D-images/Step1.png\""),
        std::string::npos)
        << page;
}

TEST_F(HTMLBIGeneratorGuiTest, CancelRemovesEverythingWrittenWithoutAnAlert)
{
    ASSERT_TRUE(Generate());
    // A step's picture is on disk by the end of the tick after the one that drew it.
    generator->Update();
    generator->Update();
    // These two checks make sure the cancel comes in the middle: something is already written and
    // the export is not yet over.
    ASSERT_TRUE(std::filesystem::exists(Output(imagesName + "/Step1.png")));
    ASSERT_TRUE(generator->IsRunning());
    generator->GetProgressDialog()->OnCancel();
    // One tick after the cancel has to be enough to stop the export and clear its files.
    generator->Update();
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_TRUE(command->GetEnable());
    EXPECT_FALSE(std::filesystem::exists(Output(imagesName)));
    EXPECT_FALSE(std::filesystem::exists(Output(pageName)));
    EXPECT_TRUE(application.alerts.empty());
    EXPECT_TRUE(desktop.opened.empty());
}

// Whatever already bears the name of an output counts as existing, even if it is a folder where a
// file would go or the reverse. After a refusal the old content must be intact and the other
// output must not have been begun.
TEST_F(HTMLBIGeneratorGuiTest, ExistingOutputsOfAnyKindAreAskedAboutAndNoLeavesThemAlone)
{
    struct Case
    {
        std::string existing;
        bool asFolder;
    };
    // First each output as its own kind, then the kinds swapped: a folder with the page's name and
    // a file with the images folder's name.
    const Case cases[] = {{pageName, false}, {imagesName, true}, {pageName, true}, {imagesName, false}};
    for (const Case& test : cases)
    {
        std::filesystem::remove_all(Output(test.existing));
        // The file inside the folder lets the same text check show that the folder's content was
        // left alone.
        if (test.asFolder)
            WriteWhole(Output(test.existing + "/keep.txt"), "kept");
        else
            WriteWhole(Output(test.existing), "kept");
        application.alerts.clear();
        // Refuses the overwrite.
        application.answer = 1;
        EXPECT_FALSE(Generate()) << test.existing;
        ASSERT_EQ(application.alerts.size(), 1u);
        EXPECT_EQ(application.alerts[0].rfind("1 ", 0), 0u) << "a question";
        EXPECT_EQ(ReadWhole(Output(test.asFolder ? test.existing + "/keep.txt" : test.existing)), "kept");
        const std::string other = test.existing == pageName ? imagesName : pageName;
        EXPECT_FALSE(std::filesystem::exists(Output(other))) << test.existing;
        // Removed before the next case, which expects this name to be absent when it puts the
        // other one in place.
        std::filesystem::remove_all(Output(test.existing));
    }
}

TEST_F(HTMLBIGeneratorGuiTest, FailuresEndWithTheirAlertAndNoPage)
{
    // An empty step template: the picture of step 1 is made, then the export fails.
    TemplateFiles noStep = TestTemplates();
    // WriteTemplates still writes the file, so the template exists and is empty rather than
    // missing.
    noStep.step.clear();
    WriteTemplates(noStep);
    // The start succeeds: this failure comes only during the ticks.
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(application.alerts.size(), 1u);
    EXPECT_NE(application.alerts[0].find("2 "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Output(pageName)));
    // A failure leaves the pictures made so far, whereas a cancel removes them.
    EXPECT_TRUE(std::filesystem::exists(Output(imagesName + "/Step1.png")));
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_TRUE(command->GetEnable());

    // An instruction without events.
    application.alerts.clear();
    // Lets the export past the overwrite question, which comes up because the first half left its
    // images folder behind.
    application.answer = 0;
    // The position goes back to 0 along with the events, so that it does not point past the end of
    // the empty list.
    guide->events.Clear();
    guide->position = 0;
    EXPECT_FALSE(Generate());
    EXPECT_EQ(application.alerts.size(), 2u) << "the overwrite question, then the error";
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_TRUE(std::filesystem::exists(Output(imagesName + "/Images/logo.svg")));
}

TEST_F(HTMLBIGeneratorGuiTest, AnExportDoesNotStartWhileOneRunsOrWhenTheFolderPanelIsCancelled)
{
    ASSERT_TRUE(Generate());
    EXPECT_FALSE(Generate());
    // Still one: a second start is turned away before the folder panel is shown.
    EXPECT_EQ(panel.asked, 1);
    EXPECT_TRUE(generator->IsRunning());
    ASSERT_TRUE(RunToEnd());
    panel.native.clear();
    EXPECT_FALSE(Generate());
    // The finished export's files are still there, yet no overwrite question comes, so a cancelled
    // panel ends the start before existing outputs are looked at.
    EXPECT_TRUE(application.alerts.empty());
}

TEST_F(HTMLBIGeneratorGuiTest, TheShippedTemplatesGiveAPageThatParsesAsHTML)
{
    // Holds a tag, an ampersand, quotes and # signs, each of which could break the markup or pass
    // for a placeholder if left as it is.
    application.documentName = String("Tower <h1> & \"#2#\"");
    // Called on the generator directly, not through the fixture's Generate, so the directory
    // provider is not swapped and the shipped templates are read.
    ASSERT_TRUE(generator->Generate(nullptr));
    ASSERT_TRUE(RunToEnd());
    const std::string page = Output("Building Instructions [Tower <h1> & \"#2#\"].html");
    ASSERT_TRUE(std::filesystem::exists(page));
    const std::string checker = KIVMAKER_HTML_CHECKER;
    // Loads the checker as a module from its path, the first argument, and runs it on the page,
    // the second. It prints each fault and exits with 1 if there are any, which is what the check
    // on the command's result relies on.
    const std::string script = "import sys, importlib.util as u; "
                               "s = u.spec_from_file_location('c', sys.argv[1]); c = u.module_from_spec(s); "
                               "s.loader.exec_module(c); "
                               "faults, _ = c.check_html(open(sys.argv[2], encoding='utf-8').read(), True); "
                               "print(*faults, sep='\\n'); sys.exit(1 if faults else 0)";
    // The script stands in double quotes, so it uses only single ones inside. The page's path
    // stands in single quotes because the model name puts double quotes, an ampersand and angle
    // brackets into it.
    const std::string check = "python3 -c \"" + script + "\" '" + checker + "' '" + page + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

// The bricks a page's steps place, and those of its list of elements, by the counts the
// page shows beside each brick's picture.
int CountBricksOfPage(const std::string& page, const std::string& entry)
{
    // The entry is the tag of the test templates, "p" for a step's parts and "e" for the element
    // list. For "e", "<e>Brick0.pngx2</e><e>Brick1.pngx1</e>" gives 2 + 1 = 3. An entry without a
    // picture, such as "<e>x2</e>", does not match and adds nothing.
    const std::regex counted("<" + entry + ">Brick[0-9]+\\.pngx([0-9]+)</" + entry + ">");
    int bricks = 0;
    for (std::sregex_iterator found(page.begin(), page.end(), counted), end; found != end; ++found)
        bricks += std::stoi((*found)[1].str());
    return bricks;
}

// The file names of every picture the page names, without the images folder.
std::set<std::string> PicturesNamedBy(const std::string& page)
{
    // A set, because the page repeats its steps and several steps can share one brick picture.
    std::set<std::string> names;
    const std::regex picture("(Brick|Step)[0-9]+\\.png");
    for (auto found = std::sregex_iterator(page.begin(), page.end(), picture);
         found != std::sregex_iterator(); ++found)
        names.insert(found->str());
    return names;
}

// In place of the fixture's bricks, the given ones, one step each; each brick carries a
// palette brick as one taken from the palette does.
class HTMLBIGeneratorPaletteBricksGuiTest : public HTMLBIGeneratorGuiTest
{
protected:
    // Rebuilds guide, mode and command around the given bricks and runs the export to its end. The
    // assertions inside return only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void ExportOneStepEach(const std::vector<Brick*>& sceneBricks)
    {
        // The old command and mode are let go before the next assignment destroys the guide they
        // work on.
        command->FinalRelease();
        command = nullptr;
        generator = nullptr;
        mode = nullptr;
        guide = std::make_unique<StepThroughApplication>(view->GetScene());
        bricks = InstructionBricksOf(sceneBricks);
        for (const RefPointer<BIBrickPrimitive>& brick : bricks)
            guide->AddStep({brick.Get()});
        mode = Make<StepThroughMode>(controls.Get(), window.Get(), view.Get(), guide.get());
        command = Make<HTMLBICommand>(view.Get(), controls.Get(), manager.Get(), mode.Get(), nullptr);
        generator = command->GetGenerator();
        ASSERT_TRUE(Generate());
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(application.alerts.empty());
    }

    // Call this before placing the new bricks; ExportOneStepEach then replaces the guide, the mode
    // and the command.
    void ReplaceTheModel()
    {
        bricks.clear();
        view->GetScene()->Clear();
    }
};

TEST_F(HTMLBIGeneratorPaletteBricksGuiTest,
       EveryAssemblyGetsAPictureInItsColoursAndEveryNamedPictureIsWritten)
{
    BrickDatabase& database = *manager->GetBrickDatabase();
    const std::vector<u32> assemblies = ShippedAssemblyDesigns(database);
    ASSERT_GE(assemblies.size(), 4u)
        << "the figure, the turntable, the wheel with its tyre, the steering column";
    // These designs are looked for by number, so a change in the shipped list that loses one fails
    // even if enough others remain.
    for (u32 design : {75107u, 74340u, 75104u, 73081u})
        EXPECT_NE(std::find(assemblies.begin(), assemblies.end(), design), assemblies.end()) << design;
    ReplaceTheModel();
    const std::vector<Brick*> placed =
        PutPaletteBricks(*view->GetScene(), database, assemblies, kExportRed, 60.0f);
    ASSERT_EQ(placed.size(), assemblies.size());
    ASSERT_NO_FATAL_FAILURE(ExportOneStepEach(placed));

    const std::string page = ReadWhole(Output(pageName));
    const std::set<std::string> named = PicturesNamedBy(page);
    for (const std::string& name : named)
        EXPECT_TRUE(std::filesystem::exists(Output(imagesName + "/" + name)))
            << name << " is named but not written";
    // Each assembly is a different design with a step of its own, so the picture numbers follow
    // the order of the list, starting at 0.
    for (std::size_t i = 0; i < assemblies.size(); ++i)
    {
        const std::string name = "Brick" + std::to_string(i) + ".png";
        EXPECT_EQ(named.count(name), 1u) << name << "\n" << page;
        const QImage picture(QString::fromStdString(Output(imagesName + "/" + name)));
        EXPECT_EQ(picture.size(), QSize(64, 64)) << name;
        // Out of 4096 pixels, 20 is enough to tell a drawn red part from an empty picture.
        EXPECT_GT(CountColour(picture, false), 20) << name << " shows no red part";
    }
}

TEST_F(HTMLBIGeneratorPaletteBricksGuiTest, AnElementWhosePictureCannotBeMadeNamesNoPictureAnywhere)
{
    // Two bricks of a palette brick whose design the database does not hold: nothing can
    // show it, in either step or in the element list.
    ReplaceTheModel();
    Scene& scene = *view->GetScene();
    ASSERT_NO_FATAL_FAILURE(
        ShippedLibrary::PutBrick(*manager, scene, 3001, Vector3(-8.0f, 0.0f, 0.0f), kExportRed));
    ASSERT_NO_FATAL_FAILURE(
        ShippedLibrary::PutBrick(*manager, scene, 3001, Vector3(8.0f, 0.0f, 0.0f), kExportRed));
    const RefPointer<BrickPalette::Brick> unknown =
        MakePaletteBrick(*manager->GetBrickDatabase(), 3001, kExportRed);
    // The palette brick is first made from a known design and then given unknown numbers, for
    // itself and for its first part, so the rest of it stays well formed.
    unknown->designID = 999999;
    unknown->parts[0]->designID = 999998;
    std::vector<Brick*> placed;
    for (const RefPointer<Brick>& brick : scene.GetBricks())
    {
        auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
        ASSERT_TRUE(kivBrick);
        // Both bricks share the one palette brick, so the element list has a single entry with a
        // count of 2.
        kivBrick->SetPaletteBrick(unknown.Get());
        placed.push_back(kivBrick);
    }
    ASSERT_NO_FATAL_FAILURE(ExportOneStepEach(placed));

    const std::string page = ReadWhole(Output(pageName));
    // The picture's place is left empty but the count stays, so the entry reads "x1".
    EXPECT_NE(page.find("<s>1:<p>x1</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<s>2:<p>x1</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<ol><e>x2</e></ol>"), std::string::npos) << page;
    EXPECT_FALSE(std::filesystem::exists(Output(imagesName + "/Brick0.png")));
    // Only step pictures can be named here, and those must still be written.
    for (const std::string& name : PicturesNamedBy(page))
        EXPECT_TRUE(std::filesystem::exists(Output(imagesName + "/" + name)))
            << name << " is named but not written";
}

// The shipped template of sixteen bricks, whose guide builds sub-assemblies apart after the
// model's first bricks, in place of the fixture's bricks; exported by the real guide application.
class HTMLBIGeneratorSubassemblyGuiTest : public HTMLBIGeneratorGuiTest
{
protected:
    // The base's objects stay alive, but the scene's content and the generator pointer are
    // replaced, so Generate and RunToEnd work on the sub-assembly guide.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HTMLBIGeneratorGuiTest::SetUp());
        view->GetScene()->Clear();
        std::ifstream in(std::string(KIVMAKER_SHIPPED_ASSETS) +
                         "/LibraryGroups/KIV/C83F5E12-7A4B-4D0C-9E61-2B5F8A3D6C53.qbzml");
        std::stringstream text;
        text << in.rdbuf();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> reader(new ModelLoaderQBZML5(manager->GetBrickDatabase()));
        ASSERT_TRUE(reader->Read(AString(text.str().c_str()), *tree, 0));
        StorageToSceneMaps maps;
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        ASSERT_TRUE(view->GetScene()->LoadFromStorageScene(*tree, maps, unplaceable, missing,
                                                           manager->GetBrickDatabase(), nullptr, nullptr));
        // Both lists must be empty: a brick left out while loading would make the count of the
        // exported page meaningless.
        ASSERT_TRUE(unplaceable.IsEmpty() && missing.IsEmpty());
        view->OnElementsChanged();
        guideApplication = Make<BGAutomaticApplication>(render.Get());
        ASSERT_TRUE(guideApplication->Initialize(view->GetScene(), nullptr));
        // The same size as the view and the framebuffer of the base fixture.
        guideApplication->SetViewSize(800.0f, 600.0f);
        guideApplication->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
        ASSERT_GE(guideApplication->GenerateAll(), 0);
        guideApplication->NotifyChanged(true);
        guideMode = Make<StepThroughMode>(controls.Get(), window.Get(), view.Get(), guideApplication.Get());
        guideCommand =
            Make<HTMLBICommand>(view.Get(), controls.Get(), manager.Get(), guideMode.Get(), nullptr);
        // From here the inherited helpers drive this command's generator and not the one the base
        // made.
        generator = guideCommand->GetGenerator();
    }

    void TearDown() override
    {
        // This fixture's command, mode and guide go first, because the base's TearDown then
        // releases the view, the controls and the manager they were built on.
        if (guideCommand)
            guideCommand->FinalRelease();
        guideCommand = nullptr;
        guideMode = nullptr;
        if (guideApplication)
            guideApplication->Clear();
        guideApplication = nullptr;
        HTMLBIGeneratorGuiTest::TearDown();
    }

    // Steps on until the guide stands inside a sub-assembly that comes after bricks of the
    // model; false when it never does.
    bool StepIntoASubassemblyAfterBricks()
    {
        BasicArray<BIBrick*> added;
        // The state is tested before each step, and added is still empty on the first pass, so at
        // least one step is taken. The limit of 40 ends the search if the guide never gets there.
        for (int step = 0; step < 40; ++step)
        {
            // A path longer than one level means the guide is inside a sub-assembly, and the
            // parent's cursor above 1 means the model itself has already moved on. Only then would
            // an export that began at the current place miss bricks.
            if (guideApplication->GetSubstepPath().GetSize() > 1 && !added.IsEmpty() &&
                guideApplication->GetParentGenerator() &&
                guideApplication->GetParentGenerator()->GetCursor() > 1)
                return true;
            if (!guideMode->NextStep(true, false, added, true))
                return false;
        }
        return false;
    }

    RefPointer<BGAutomaticApplication> guideApplication;
    RefPointer<StepThroughMode> guideMode;
    RefPointer<HTMLBICommand> guideCommand;
};

TEST_F(HTMLBIGeneratorSubassemblyGuiTest, APageExportedFromInsideASubassemblyHoldsEveryBrickOfTheModel)
{
    const int modelBricks = static_cast<int>(view->GetScene()->GetBricks().GetSize());
    // Pins the size of the shipped model, so that a changed asset is noticed here and not as a
    // puzzling count below.
    ASSERT_EQ(modelBricks, 16);
    ASSERT_TRUE(StepIntoASubassemblyAfterBricks());
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(application.alerts.empty());
    const std::string page = ReadWhole(Output(pageName));
    // The test page holds its steps a second time after the list, so only the part before the list
    // is counted; the whole page would give 32 instead of 16.
    const std::string steps = page.substr(0, page.find("<ol>"));
    EXPECT_EQ(CountBricksOfPage(steps, "p"), modelBricks) << page;
    EXPECT_EQ(CountBricksOfPage(page, "e"), modelBricks) << page;
    // The text before the tag ends in the brick count, here "/16<again>", which makes it the third
    // place where the total must agree.
    EXPECT_NE(page.find("/" + std::to_string(modelBricks) + "<again>"), std::string::npos) << page;
    EXPECT_EQ(guideApplication->GetSubstepPath().GetSize(), 1u) << "the export ends at the model's last step";
}

} // namespace
} // namespace VARO
