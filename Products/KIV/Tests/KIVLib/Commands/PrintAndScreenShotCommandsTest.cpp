#include "KIVLib/Commands/PrintCommand.h"
#include "KIVLib/Commands/ScreenShotCommand.h"

#include "../Application/DocumentTestSupport.h"
#include "Platform/Qt/PrintDialogResponder.h"
#include "Platform/Qt/PrintJob.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// Accepts every print dialog into one PDF file and counts the dialogs.
class PdfPrintDialog : public PrintDialogResponder
{
public:
    // The counter tells a print that was never started from one that failed later; pdf must be set
    // before the first print.
    bool Answer(const String&, PrintDialogAnswer& answer) override
    {
        ++asked;
        answer.accepted = true;
        answer.pdfPath = String(pdf.c_str());
        return true;
    }

    std::string pdf;
    int asked = 0;
};

class PrintAndScreenShotTest : public DocumentFixture<>
{
protected:
    PrintAndScreenShotTest() : DocumentFixture("printscreenshot") {}

    void SetUp() override
    {
        DocumentFixture::SetUp();
        dialog.pdf = Native("print.pdf");
        // The responder is registered by address for all print jobs, so TearDown has to clear it
        // before the fixture's member goes.
        PrintJob::SetDialogResponder(&dialog);
    }

    void TearDown() override
    {
        PrintJob::SetDialogResponder(nullptr);
        DocumentFixture::TearDown();
    }

    // A missing file reads as an empty string, which the callers check for.
    std::string ReadFile(const std::string& native) const
    {
        std::ifstream in(native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    PdfPrintDialog dialog;
};

// The shorter side is cut to a multiple of 16 and then limited: 700 gives 43 * 16 = 688, 2500
// gives 2496 and so 2048, and anything below 16 gives 0.
TEST(PrintCommandSideTest, TheSquareIsTheShorterSideInStepsOf16AndAtMost2048)
{
    struct Case
    {
        float width;
        float height;
        u32 side;
    };
    const Case cases[] = {
        {1000.0f, 700.0f, 688}, {3000.0f, 2500.0f, 2048}, {700.9f, 1000.0f, 688},
        {16.0f, 400.0f, 16},    {15.9f, 400.0f, 0},       {0.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintCommand::GetPictureSide(c.width, c.height), c.side) << c.width << " x " << c.height;
}

TEST_F(PrintAndScreenShotTest, BothCommandsAreEnabledExactlyWhileTheViewHoldsBricks)
{
    const RefPointer<ScreenShotCommand> screenShot = Make<ScreenShotCommand>(view.Get());
    const RefPointer<PrintCommand> print = Make<PrintCommand>(nullptr, view.Get());
    EXPECT_FALSE(screenShot->GetEnable());
    EXPECT_FALSE(print->GetEnable());
    PutBrick(3001, Matrix3D());
    // The view is told of the change by hand; both commands must be enabled afterwards.
    view->OnElementsChanged();
    EXPECT_TRUE(screenShot->GetEnable());
    EXPECT_TRUE(print->GetEnable());
    screenShot->FinalRelease();
    print->FinalRelease();
}

TEST_F(PrintAndScreenShotTest, APrintIsOnePageWithASquarePictureOfTheWindowsShorterSide)
{
    struct Case
    {
        Vector2 window;
        const char* width;
    };
    const Case cases[] = {{Vector2(1000.0f, 700.0f), "/Width 688"},
                          {Vector2(3000.0f, 2500.0f), "/Width 2048"}};
    PutBrick(3001, Matrix3D());
    const RefPointer<PrintCommand> print = Make<PrintCommand>(nullptr, view.Get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // Removes the previous case's output, so a print that writes nothing cannot pass on the
        // old file.
        std::filesystem::remove(dialog.pdf);
        // The picture's side comes from this layer's size, so the view itself need not be resized.
        controls->GetRootLayer()->SetLayerSize(c.window);
        print->Do();
        const std::string pdf = ReadFile(dialog.pdf);
        ASSERT_FALSE(pdf.empty());
        EXPECT_NE(pdf.find(c.width), std::string::npos);
        u32 pages = 0;
        // The search text is also the beginning of "/Type /Pages", the page tree's entry.
        // Comparing 12 characters leaves that one out, so only real pages are counted.
        for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
             at = pdf.find("/Type /Page", at + 1))
            pages += pdf.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
        EXPECT_EQ(pages, 1u);
    }
    print->FinalRelease();
}

TEST_F(PrintAndScreenShotTest, AWindowTooSmallForAPicturePrintsNothing)
{
    PutBrick(3001, Matrix3D());
    const RefPointer<PrintCommand> print = Make<PrintCommand>(nullptr, view.Get());
    // The shorter side of 15 rounds down to 0, and the command stops before it asks for a printer.
    controls->GetRootLayer()->SetLayerSize(Vector2(300.0f, 15.0f));
    print->Do();
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_FALSE(std::filesystem::exists(dialog.pdf));
    print->FinalRelease();
}

TEST_F(PrintAndScreenShotTest, AScreenShotIsAPngOfTheViewsSizeAndAFailureIsShown)
{
    PutBrick(3001, Matrix3D());
    const RefPointer<ScreenShotCommand> screenShot = Make<ScreenShotCommand>(view.Get());
    // One choice serves one panel; the second run below finds none left, which acts as a cancel.
    panels.Choose(Native("documents/shot.png"));
    screenShot->Do();
    const QImage picture(QString::fromStdString(Native("documents/shot.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), static_cast<int>(view->GetSize().x));
    EXPECT_EQ(picture.height(), static_cast<int>(view->GetSize().y));
    EXPECT_TRUE(application->messages.empty());

    screenShot->Do();
    EXPECT_TRUE(application->messages.empty()) << "a cancelled panel writes and shows nothing";

    // A view without pixels gives no picture.
    view->SetSize(Vector2(0.0f, 0.0f));
    panels.Choose(Native("documents/empty.png"));
    screenShot->Do();
    // The list has one entry in all, so the successful and the cancelled run before it added no
    // message.
    EXPECT_EQ(application->messages, std::vector<std::string>{"??SCREENSHOTERROR?? / ??SCREENSHOTTITLE??"});
    // The path had been chosen, yet the failure must not leave an empty file there.
    EXPECT_FALSE(std::filesystem::exists(Native("documents/empty.png")));
    screenShot->FinalRelease();
}

} // namespace
} // namespace VARO
