// The upload dialog over the document fixture's application and view, its two requests on
// scripted connections.
#include "../Application/DocumentTestSupport.h"
#include "Base/Base64.h"
#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "KIVLib/Web/GetRedirectURLCaller.h"
#include "KIVLib/Web/InitializeFabrikorResult.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/SocketManager.h"
#include "KIVLib/Web/UploadModelCaller.h"
#include "KIVLib/Web/UploadModelDialog.h"
#include "KIVLib/Web/UploadWebServices.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/DesktopServices.h"
#include "Resources/XMLDOM.h"
#include "Support/ScriptedStreamConnection.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/RenderControlManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

const std::string kOk = "HTTP/1.1 200 OK\r\n";
// The "&amp;" is XML for a plain "&", so the redirect request is expected to post "id=9&site=kiv".
const std::string kUploaded =
    "<r><resultURL>https://127.0.0.1/result?id=9&amp;site=kiv</resultURL><errorDescription/><error/></r>";
const std::string kPage = "https://127.0.0.1/page?id=9";

// The length is counted from the body, so the reply is complete without the connection having to
// close.
std::string Reply(const std::string& body)
{
    return kOk + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Stands in for the desktop while it lives and writes down addresses instead of opening them. The
// destructor clears the registration whoever holds it, so only one should exist at a time.
class RecordingUploadOpener : public DesktopOpener
{
public:
    RecordingUploadOpener() { DesktopServices::SetOpener(this); }
    ~RecordingUploadOpener() override { DesktopServices::SetOpener(nullptr); }
    bool Open(const String& url) override
    {
        opened.push_back(ToStd(url));
        return true;
    }
    std::vector<std::string> opened;
};

// Counts cancellations apart from the results of content checks, so a test can tell the two
// notifications from each other.
class CancelRecorder : public UploadNewContentListener
{
public:
    void OnNewContentResult(int result) override { results.push_back(result); }
    void OnUploadCancelled() override { ++cancels; }
    std::vector<int> results;
    int cancels = 0;
};

// The value of one field of a form, Base64-decoded.
std::string DecodedField(const std::string& form, const std::string& name)
{
    // The "=" belongs to the search: "model=" does not match "modelImage=". A name that ends
    // another field's name would still match there.
    const size_t start = form.find(name + "=");
    if (start == std::string::npos)
        return {};
    const size_t from = start + name.size() + 1;
    // For the last field `find` returns npos; the count is then larger than the rest, and `substr`
    // stops at the end of the form.
    const std::string escaped = form.substr(from, form.find('&', from) - from);
    std::string text;
    for (size_t at = 0; at < escaped.size(); ++at)
    {
        // Needs two characters after the "%": "%2B" becomes 0x2B, a "+". A "%" nearer the end is
        // copied as it is, and so is a bare "+".
        if (escaped[at] == '%' && at + 2 < escaped.size())
        {
            text += char(std::stoi(escaped.substr(at + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%".
            at += 2;
        }
        else
            text += escaped[at];
    }
    BasicArray<u8> bytes;
    // Text that cannot be decoded gives the same empty string as a missing field, so callers check
    // the content they expect.
    if (!Base64Decode(AString(text.c_str()), bytes))
        return {};
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// Reads four bytes, highest first: 00 00 01 2C is 300. The `u8` casts keep bytes from 0x80 up from
// being sign-extended where `char` is signed. The caller makes sure that `at + 3` is inside the
// string.
u32 BigEndianAt(const std::string& bytes, size_t at)
{
    return (u32(u8(bytes[at])) << 24) | (u32(u8(bytes[at + 1])) << 16) | (u32(u8(bytes[at + 2])) << 8) |
           u32(u8(bytes[at + 3]));
}

// The web side with its dialog in the given controls.
class DialogInControls : public UploadWebServices
{
public:
    // The controls are only pointed to, so they must outlive this object.
    explicit DialogInControls(ControlManager* dialogControls) : controls(dialogControls) {}

protected:
    RefPointer<UploadModelDialog> MakeDialog(BrickConnectSceneControl* view) override
    {
        const RefPointer<UploadModelDialog> made = Make<UploadModelDialog>(controls, view);
        // `EXPECT_TRUE` rather than `ASSERT_TRUE`, which cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(made->OnCreate());
        return made;
    }

private:
    ControlManager* controls;
};

// Each test starts with a saved one-brick model, a known upload address and a dialog that is
// created but not shown. The usual run is `Show`, one connection for the upload, a second for the
// redirect, then the page handed to the opener. Nothing moves between ticks, so a test can stop at
// any stage of this.
class UploadModelDialogTest : public DocumentFixture<>
{
protected:
    UploadModelDialogTest() : DocumentFixture("uploaddialog") {}

    void SetUp() override
    {
        // Comes first: the asset folder, application, view and renderer used below are the base
        // fixture's.
        DocumentFixture::SetUp();
        // The dialog's sheet: any picture serves the fixture's renderer.
        std::ofstream(shaders.assets + "/Graphics/General/Popup Final.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
        // The list of connections is shared by all tests, and they count from its start.
        ScriptedStreamConnection::Made().clear();
        SocketManager::SetConnectionMaker(&ScriptedStreamConnection::Make);
        InitializeFabrikorResult result;
        const RefPointer<XMLDOM> urls = Make<XMLDOM>();
        ASSERT_TRUE(urls->Parse(AString("<configURLs><brand name=\"KIV\"><uploadModelURL>"
                                        "https://127.0.0.1/upload</uploadModelURL></brand></configURLs>")));
        result.configURLs = urls;
        KIVWebCommunicator::Get()->SetInitializeResult(result);
        application->SetOnline(true);
        // Checks the address here, so a fault in the settings does not show up later as a failed
        // upload.
        ASSERT_EQ(ToStd(KIVWebCommunicator::Get()->GetUploadModelURL()), "https://127.0.0.1/upload");
        BuildOneBrickModel();
        view->OnElementsChanged();
        // The upload reads the model from its file, so it has to be saved before a run.
        ASSERT_TRUE(application->SaveModelToPath(PathOf(Native("models/upload.qbz")), KIVApplication::kNoFormatChosen));
        // The dialog draws in controls of its own on the view's renderer.
        dialogControls = Make<RenderControlManager>(window.Get(), driver.render.Get());
        ASSERT_TRUE(dialogControls->Initialize());
        // With this size the picture's side is 300, the smaller of the two.
        dialogControls->GetRootLayer()->SetLayerSize(Vector2(400.0f, 300.0f));
        dialog = Make<UploadModelDialog>(dialogControls.Get(), view.Get());
        ASSERT_TRUE(dialog->OnCreate());
        ASSERT_TRUE(dialog->GetCancelButton());
    }

    // Runs even when `SetUp` stopped at a failed assertion, hence the null checks. The dialog goes
    // before the controls it draws in, and the scripted maker stays until both are gone.
    void TearDown() override
    {
        if (dialog)
            dialog->ReleaseParts();
        dialog = nullptr;
        // Gives the sockets and the updater a last turn after the dialog is let go and before its
        // controls shut down.
        Tick();
        if (dialogControls)
            dialogControls->Shutdown();
        dialogControls = nullptr;
        SocketManager::SetConnectionMaker(nullptr);
        ScriptedStreamConnection::Made().clear();
        DocumentFixture::TearDown();
    }

    // The sockets go first, so what they receive is there for the updater's work in the same tick.
    static void Tick()
    {
        SocketManager::Get()->Update();
        MainUpdater::Get()->Update();
    }

    // Ticks until `connections` were made; false when they never come.
    bool TickUntilConnections(size_t connections)
    {
        // `connections` is the total in the list, not the number of new ones. The 20 ticks keep a
        // broken run from looping for ever.
        for (int tick = 0; tick < 20 && ScriptedStreamConnection::Made().size() < connections; ++tick)
            Tick();
        return ScriptedStreamConnection::Made().size() >= connections;
    }

    void TickUntilIdle()
    {
        // Gives up silently after 20 ticks, so tests check `IsPolling` afterwards where it
        // matters.
        for (int tick = 0; tick < 20 && dialog->IsPolling(); ++tick)
            Tick();
    }

    // The newest connection comes up and reads what the request wrote.
    ScriptedStreamConnection& ComeUp()
    {
        ScriptedStreamConnection& connection = *ScriptedStreamConnection::Made().back();
        connection.SetState(StreamConnection::State::Connected);
        Tick();
        return connection;
    }

    // Being shown means having a parent; closing the dialog takes it out of its parent but leaves
    // the object usable for another run.
    bool IsShown() const { return dialog->GetParent() != nullptr; }

    // Hands the click straight to the dialog's handler, so the position plays no part.
    void ClickCancel() { dialog->OnMouseClicked(dialog->GetCancelButton(), Vector2(), 0); }

    // One whole run in a window of the given size: the side of the picture sent.
    u32 RunToThePage(const Vector2& windowSize)
    {
        // The size must be set before `Show`, since the picture is made during the run.
        dialogControls->GetRootLayer()->SetLayerSize(windowSize);
        // Earlier runs leave their connections in the list, so this run's are the first and second
        // after these.
        const size_t before = ScriptedStreamConnection::Made().size();
        dialog->Show();
        EXPECT_TRUE(TickUntilConnections(before + 1));
        ScriptedStreamConnection& upload = ComeUp();
        upload.Deliver(Reply(kUploaded));
        EXPECT_TRUE(TickUntilConnections(before + 2));
        // The form starts after the blank line that ends the headers; 4 is the length of
        // "\r\n\r\n".
        const std::string form = upload.written.substr(upload.written.find("\r\n\r\n") + 4);
        ScriptedStreamConnection& redirect = ComeUp();
        // The query of the result address is sent as the body of the redirect request.
        EXPECT_NE(redirect.written.find("\r\n\r\nid=9&site=kiv"), std::string::npos) << redirect.written;
        redirect.Deliver(Reply("<script>location='" + kPage + "';</script>"));
        TickUntilIdle();

        // Zip files begin with "PK".
        EXPECT_EQ(DecodedField(form, "model").substr(0, 2), "PK") << "the saved model as a zip: " << form.substr(0, 120);
        const std::string picture = DecodedField(form, "modelImage");
        // A PNG has "PNG" from its second byte on. Its width is at byte 16 and its height at 20,
        // four bytes each, so 24 bytes are the least that can be read.
        if (picture.size() < 24 || picture.substr(1, 3) != "PNG")
        {
            ADD_FAILURE() << "no PNG picture";
            // Equals none of the sides the callers compare with.
            return 0;
        }
        EXPECT_EQ(BigEndianAt(picture, 16), BigEndianAt(picture, 20)) << "a square picture";
        return BigEndianAt(picture, 16);
    }

    ManualClock clock{1000 * 1000};
    // The frame and the button take their skin from here.
    FakeControlKitServices controlKit;
    // Declared before the dialog and so destroyed after it: the opener is in place for as long as
    // the dialog exists.
    RecordingUploadOpener opener;
    RefPointer<RenderControlManager> dialogControls;
    RefPointer<UploadModelDialog> dialog;
};

TEST(UploadModelDialogPictureTest, ThePictureTakesTheWindowsSmallerSideUpTo2048)
{
    // The smaller side is cut down to a whole number and then capped: 299.9 x 400 gives 299,
    // 2047.9 stays below the cap with 2047, and 3000.5 x 2600 is held at 2048. A side below one
    // pixel gives 0.
    const struct
    {
        Vector2 window;
        u32 side;
    } cases[] = {
        {Vector2(400.0f, 300.0f), 300},   {Vector2(299.9f, 400.0f), 299}, {Vector2(3000.5f, 2600.0f), 2048},
        {Vector2(2048.9f, 5000.0f), 2048}, {Vector2(2047.9f, 5000.0f), 2047}, {Vector2(0.5f, 100.0f), 0},
    };
    for (const auto& test : cases)
        EXPECT_EQ(UploadModelDialog::PictureSide(test.window), test.side) << test.window.x << " x " << test.window.y;
}

TEST_F(UploadModelDialogTest, EachRunSendsASquarePictureAndOpensThePageWithNewRequests)
{
    EXPECT_EQ(RunToThePage(Vector2(400.0f, 300.0f)), 300u);
    EXPECT_FALSE(IsShown());
    EXPECT_FALSE(dialog->IsPolling());
    EXPECT_EQ(opener.opened, std::vector<std::string>{kPage});

    // A portrait window this time, so the width decides. It is the same dialog object, which shows
    // that a finished run leaves nothing behind that blocks the next.
    EXPECT_EQ(RunToThePage(Vector2(240.0f, 320.0f)), 240u);
    // Two connections for each of the two runs.
    EXPECT_EQ(ScriptedStreamConnection::Made().size(), 4u) << "a second run makes new requests";
    EXPECT_EQ(opener.opened, (std::vector<std::string>{kPage, kPage}));
    EXPECT_TRUE(application->messages.empty());
}

TEST_F(UploadModelDialogTest, AVanishedModelFileIsReportedWithoutTraffic)
{
    // `SetUp` saved this file, so the application still knows a path that no longer leads
    // anywhere.
    std::filesystem::remove(Native("models/upload.qbz"));
    dialog->Show();
    TickUntilIdle();
    // The missing file is noticed before any connection is made.
    EXPECT_TRUE(ScriptedStreamConnection::Made().empty());
    ASSERT_EQ(application->messages.size(), 1u);
    EXPECT_NE(application->messages[0].find("MISSINGUPLOADMODEL"), std::string::npos) << application->messages[0];
    EXPECT_FALSE(IsShown());
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(UploadModelDialogTest, AFailedUploadShowsOneAlertAndCloses)
{
    // One reply is well formed but names an error, the other is an HTTP failure without a body.
    // Both must end in the same single alert.
    const struct
    {
        const char* name;
        std::string reply;
    } cases[] = {
        {"an error named", Reply("<r><resultURL/><errorDescription>Too big</errorDescription><error>2</error></r>")},
        {"no reply at all", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto& test : cases)
    {
        // The messages are counted anew for each case.
        application->messages.clear();
        dialog->Show();
        // The first case's connection is still in the list, so the target is one more than the
        // count before the ticks.
        ASSERT_TRUE(TickUntilConnections(ScriptedStreamConnection::Made().size() + 1)) << test.name;
        ComeUp().Deliver(test.reply);
        TickUntilIdle();
        ASSERT_EQ(application->messages.size(), 1u) << test.name;
        EXPECT_NE(application->messages[0].find("UPLOADMODELFAILED"), std::string::npos) << test.name;
        EXPECT_FALSE(IsShown()) << test.name;
        EXPECT_FALSE(dialog->IsPolling()) << test.name;
    }
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(UploadModelDialogTest, AFailedRedirectClosesTheDialogAndOpensNothing)
{
    dialog->Show();
    ASSERT_TRUE(TickUntilConnections(1));
    ComeUp().Deliver(Reply(kUploaded));
    ASSERT_TRUE(TickUntilConnections(2));
    // A page without an address in it. Unlike a failed upload, this ends the run without an alert,
    // because the model has already arrived.
    ComeUp().Deliver(Reply("<p>no address here</p>"));
    TickUntilIdle();
    EXPECT_FALSE(IsShown());
    EXPECT_FALSE(dialog->IsPolling());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(application->messages.empty());
}

TEST_F(UploadModelDialogTest, CancelClosesTheDialogAndOpensNothing)
{
    // How many connections exist when Cancel is clicked.
    for (const size_t connections : {size_t(0), size_t(1), size_t(2)})
    {
        // Starts each round's count at zero, so it can be compared with `connections` below.
        ScriptedStreamConnection::Made().clear();
        dialog->Show();
        if (connections > 0)
        {
            ASSERT_TRUE(TickUntilConnections(1));
            ScriptedStreamConnection& upload = ComeUp();
            if (connections > 1)
            {
                upload.Deliver(Reply(kUploaded));
                ASSERT_TRUE(TickUntilConnections(2));
                // The redirect is connected but gets no reply, so Cancel meets it halfway.
                ComeUp();
            }
        }
        ClickCancel();
        TickUntilIdle();
        EXPECT_FALSE(IsShown()) << connections;
        EXPECT_FALSE(dialog->IsPolling()) << connections;
        // Cancel before the first tick keeps the upload from starting, and Cancel during the
        // upload keeps the redirect from following.
        EXPECT_EQ(ScriptedStreamConnection::Made().size(), connections);
        // `back()` must not be called on the empty list of the first round.
        if (connections > 0)
        {
            EXPECT_TRUE(ScriptedStreamConnection::Made().back()->closedByOwner) << connections;
        }
    }
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(application->messages.empty());

    // After a cancelled redirect the next run goes through in full.
    ScriptedStreamConnection::Made().clear();
    RunToThePage(Vector2(400.0f, 300.0f));
    EXPECT_EQ(opener.opened, std::vector<std::string>{kPage});
}

TEST_F(UploadModelDialogTest, CancellingTheIdleDialogEndsThePendingUpload)
{
    const RefPointer<UploadWebServices> services = Make<DialogInControls>(dialogControls.Get());
    CancelRecorder listener;
    services->AddNewContentListener(&listener);
    // Shows the dialog without starting an upload, which is why it is not polling below.
    services->ShowWaitingDialog(view.Get());
    const RefPointer<UploadModelDialog> shown = services->GetDialog(view.Get());
    ASSERT_TRUE(shown && shown->GetCancelButton());
    EXPECT_TRUE(shown->GetParent());
    EXPECT_FALSE(shown->IsPolling());
    shown->OnMouseClicked(shown->GetCancelButton(), Vector2(), 0);
    EXPECT_FALSE(shown->GetParent());
    // With no request to stop, the cancel still reaches the listeners, exactly once.
    EXPECT_EQ(listener.cancels, 1);
    EXPECT_TRUE(ScriptedStreamConnection::Made().empty());
    // Called while `listener` still exists; as the later local it is destroyed before `services`.
    services->FinalRelease();
}

} // namespace
} // namespace VARO::Testing
