/*
 * Lets a test drive a real KIVApplication without a user. Message boxes, file panels and native
 * alerts go to recorders that answer at once and keep what was shown, so a test queues or sets its
 * answers first, runs an operation, then reads the recorded lists. The fixture writes a text
 * table, points the platform's special folders into the test's folder and connects the application
 * to a building view. A load ends while the application is being ticked, so WaitForLoad has to run
 * before a test looks at the loaded scene.
 */
#pragma once

#include "../BuildingView/SceneControlTestSupport.h"
#include "Base/Platform.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Platform/Qt/AlertPanelResponder.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"
#include "Resources/LocalizedTextTable.h"
#include "Resources/TextLocale.h"
#include "Storage/RootDirectory.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace VARO::Testing {

// The array is a function-local static, so the returned reference stays valid after the call, and
// the constructor below can pass it on while its own object is still being built.
inline const BasicArray<String>& DocumentTestArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/Kivmaker")};
    return arguments;
}

// Records every message box as "message / title" and answers it with `answer`.
class DocumentApplication : public KIVApplication
{
public:
    // The preferences are the renderer fixture's memory preferences.
    DocumentApplication() : KIVApplication(String("Kivmaker Test"), DocumentTestArguments(), nullptr) {}

    // A box without a title is recorded with nothing after the slash. "old model" under the title
    // "Warning" becomes "old model / Warning", the form the tests compare against.
    int MessageBox(u32, const String& message, const String* title, const String*, const String*,
                   const String*) override
    {
        messages.push_back(ToStd(message) + " / " + (title ? ToStd(*title) : std::string()));
        return answer;
    }

    std::vector<std::string> messages;
    // Stays in force for later boxes until a test changes it. For the older-model question, 0 lets
    // the load go on and 1 declines it.
    int answer = 0;
};

// Answers file panels from a queue; an empty queue cancels.
class QueuedFilePanels : public FilePanelResponder
{
public:
    // The title and the number of filters are recorded before the queue is looked at, so a
    // cancelled panel leaves its trace too. With no answer queued, `answer` goes back as the
    // caller passed it in.
    void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) override
    {
        titles.push_back(ToStd(request.title));
        filterCounts.push_back(request.filters.GetSize());
        if (answers.empty())
            return;
        answer = answers.front();
        answers.pop_front();
    }

    // Call this before the operation that opens the panel; answers are used up in the order they
    // were queued. The path is passed on as given, so a name without an extension tests how the
    // application completes it: "models/copy" with filter 3 is exported as copy.qbzml.
    void Choose(const std::string& native, u32 filter = 0)
    {
        FilePanelAnswer answer;
        answer.confirmed = true;
        answer.nativePath = String(native.c_str());
        answer.filterIndex = filter;
        answers.push_back(answer);
    }

    std::deque<FilePanelAnswer> answers;
    std::vector<std::string> titles;
    std::vector<u32> filterCounts;
};

// Records native alerts and answers each with the default button.
class RecordedAlerts : public AlertPanelResponder
{
public:
    int Answer(const RunAlertPaneleUpdateObserver& panel) override
    {
        messages.push_back(ToStd(panel.GetMessage()));
        return 0;
    }

    std::vector<std::string> messages;
};

// The texts the document layer shows, with their placeholders, as the test's language.
inline constexpr const char* kDocumentTexts[][2] = {
    {"Untitled", "Untitled %s"},
    {"MISSINGBRICKONLOAD", "one missing"},
    {"MISSINGBRICKSONLOAD", "%s missing"},
    {"UNPLACEABLEBRICKONLOAD", "one unplaceable"},
    {"UNPLACEABLEBRICKSONLOAD", "%s unplaceable"},
    {"LEFTOUTPARTONLOAD", "one left out"},
    {"LEFTOUTPARTSONLOAD", "%s left out"},
    {"ASSEMBLYONLYPARTONLOAD", "one only in a larger brick"},
    {"ASSEMBLYONLYPARTSONLOAD", "%s only in larger bricks"},
    {"MISPLACEDBRICKONLOAD", "one misplaced"},
    {"MISPLACEDBRICKSONLOAD", "%s misplaced"},
    {"REPOSEDPARTONLOAD", "one reposed"},
    {"REPOSEDPARTSONLOAD", "%s reposed"},
    {"PRINTEDPARTONLOAD", "one printed"},
    {"PRINTEDPARTSONLOAD", "%s printed"},
    {"DEFAULTCOLOURPARTONLOAD", "one in grey"},
    {"DEFAULTCOLOURPARTSONLOAD", "%s in grey"},
    {"TRUNCATEDONLOAD", "cut short"},
    {"FALLBACKCOLOURPARTONEXPORT", "one grey"},
    {"FALLBACKCOLOURPARTSONEXPORT", "%s grey"},
    {"LEFTOUTPARTONEXPORT", "one not written"},
    {"LEFTOUTPARTSONEXPORT", "%s not written"},
    {"RESTSHAPEPARTONEXPORT", "one straightened"},
    {"RESTSHAPEPARTSONEXPORT", "%s straightened"},
    {"AND", "and"},
    {"DIALOGWARNING", "Warning"},
    {"UNABLETOSAVEMODELTO", "cannot save %s"},
    {"UNABLETOEXPORTMODELTO", "cannot export %s"},
    {"UNABLETOSAVETOEMPTYFILENAME", "empty name"},
    {"LOADOFOLDMODELS", "old model"},
    {"SAVECHANGESTO", "save %s?"},
};

// The building view over the small library, connected to a document application whose
// special folders, preferences and texts live in the test's folder.
template <class PhysicsType = FakeBrickPhysics>
class DocumentFixture : public SceneControlFixture<UnskinnedView, PhysicsType>
{
protected:
    using Base = SceneControlFixture<UnskinnedView, PhysicsType>;

    explicit DocumentFixture(const char* name) : Base(name) {}

    // The order matters: the texts must be on disk and the folders installed before the language
    // is chosen, and the view must exist before the application connects to it.
    void SetUp() override
    {
        RegisterStorageFactories();
        for (const char* name : {"support", "documents", "models"})
            std::filesystem::create_directories(Native(name));
        WriteTexts();
        // Needed already here, because the application and the view are created next and may ask
        // for special folders.
        InstallFolders();
        application = Make<DocumentApplication>();
        palette = new BrickPalette(KIVBrand);
        // A fatal failure inside the helper only returns from the helper; the macro makes SetUp
        // stop as well instead of going on with a half-built view.
        ASSERT_NO_FATAL_FAILURE(this->CreateInitializedView(palette.Get()));
        // The desktop application and the view's grid picture installed folders of their own.
        InstallFolders();
        // Thumbnails are drawn in the window, which must hold them.
        ASSERT_TRUE(this->controls->Initialize());
        // Saved thumbnails are 128 by 128 pixels, so 400 by 300 leaves room for one.
        this->controls->GetRootLayer()->SetLayerSize(Vector2(400.0f, 300.0f));
        TextLocale::Get()->SetLanguage(String("en"));
        application->SetBrickDatabase(this->database.Get());
        // Naming the base picks the Connect that attaches the application to the view.
        application->BrickConnectSceneControlObserver::Connect(this->view.Get());
        // Both responders are members of the fixture and are registered by address, so TearDown
        // has to unregister them before the fixture goes away.
        SetFilePanelResponder(&panels);
        RunAlertPaneleUpdateObserver::SetResponder(&alerts);
    }

    void TearDown() override
    {
        SetFilePanelResponder(nullptr);
        RunAlertPaneleUpdateObserver::SetResponder(nullptr);
        // SetUp can stop before the application is made, so it may still be null here.
        if (application)
        {
            // A load still running is brought to its end first, so that it does not go on while
            // the resources are released.
            WaitForLoad();
            application->ReleaseResources();
        }
        application = nullptr;
        // The language is set on the shared TextLocale and would otherwise outlast this fixture.
        TextLocale::Get()->SetLanguage(String("none"));
        Base::TearDown();
        palette->FinalRelease();
    }

    std::string Native(const std::string& relative) const { return this->folder.Native() + "/" + relative; }

    // The strings are captured by value, so the provider does not depend on the fixture's members.
    // A folder is opened when it is asked for, which lets a test create "resources" after SetUp.
    // Ids without a case give a null directory.
    void InstallFolders()
    {
        const std::string root = this->folder.Native();
        const std::string assets = this->shaders.assets;
        Platform::Get().SetSpecialDirectoryProvider([root, assets](u32 id, bool) {
            switch (id)
            {
            case 2:
                return OpenNative(root + "/support");
            case 3:
                return OpenNative(root + "/documents");
            case 8:
                return OpenNative(root + "/resources");
            case 9:
                return OpenNative(assets);
            default:
                return RefPointer<Directory>();
            }
        });
    }

    void WriteTexts()
    {
        BasicArray<Pair<String, String>> entries;
        for (const auto& entry : kDocumentTexts)
            entries.Append(Pair<String, String>{String(entry[0]), String(entry[1])});
        AString table;
        ASSERT_TRUE(LocalizedTextTable::Write(entries, table));
        const std::string language = this->shaders.assets + "/en";
        std::filesystem::create_directories(language);
        // Binary mode keeps the table's bytes as they are, and the temporary stream closes at the
        // end of the statement, so the file is complete before the language is selected.
        std::ofstream(language + "/localizedStrings.loc", std::ios::binary)
            .write(table.GetData(), table.GetLength());
    }

    // Uses EXPECT because a function that returns a value cannot use ASSERT; on failure the caller
    // gets the path as far as it was built.
    static Path PathOf(const std::string& native)
    {
        Path path;
        EXPECT_TRUE(path.Append(Platform::NativePathToPath(String(native.c_str())))) << native;
        return path;
    }

    // Puts a palette brick for each stored brick into the palette, so a load finds them.
    void OfferInPalette(const StorageScene2& tree)
    {
        RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
        bag->name = "bag";
        bag->brand = static_cast<s32>(KIVBrand);
        for (const RefPointer<StorageScene2::Brick>& stored : tree.bricks)
        {
            // If a brick cannot be made, the assertion returns before the bag is added, and the
            // palette stays as it was.
            RefPointer<BrickPalette::Brick> brick =
                KIVUtilities::Get()->CreatePaletteBrick(*stored, this->database.Get());
            ASSERT_TRUE(brick) << stored->designID;
            bag->AddBrick(*brick, 1, *this->database);
        }
        palette->AddBag(*bag);
    }

    // A modified view holding one brick that the palette offers.
    void BuildOneBrickModel()
    {
        // The view is saved to a storage tree merely to learn what to offer in the palette. The
        // modified flag is set last, so it holds whatever the steps before did to it.
        this->PutBrick(3001, Matrix3D());
        StorageScene2 saved;
        this->view->SaveToStorageScene2(saved);
        OfferInPalette(saved);
        this->view->SetModified(true);
    }

    // Ticks the application as the heartbeat does until the load it watches has ended.
    bool WaitForLoad()
    {
        // Gives up after 30000 ticks, which with a sleep of 1 ms is at least 30 seconds, and then
        // returns false. With no load running it returns true at once. The second check saves the
        // sleep after the tick that ended the load.
        for (int tick = 0; tick < 30000 && application->IsLoadRunning(); ++tick)
        {
            application->Update();
            if (application->IsLoadRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !application->IsLoadRunning();
    }

    // The file name in the document path, such as "house.qbz" or "Untitled 1". GetDocumentName
    // differs: it gives "house" for the first and an empty string for the second.
    std::string DocumentName() const { return ToStd(application->GetDocumentPath().GetName()); }

    RefPointer<BrickPalette> palette;
    RefPointer<DocumentApplication> application;
    QueuedFilePanels panels;
    RecordedAlerts alerts;
};

} // namespace VARO::Testing
