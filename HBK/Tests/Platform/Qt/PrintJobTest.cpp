/*
 * Prints real PDF files into a temporary folder and inspects the bytes and the folder afterwards.
 * A job goes through ShowPrintDialog, BeginDocument, BeginPage, DrawImage, EndPage and
 * EndDocument, and the tests also leave this path early by cancelling, dropping the job or
 * skipping steps. A scripted responder stands in for the dialog, so no user is needed.
 */
#include "Platform/Qt/PrintJob.h"

#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/PrintDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Answers the print dialog with a scripted answer.
class ScriptedPrintDialog : public PrintDialogResponder
{
public:
    // The return value tells whether the dialog could run at all, and the answer tells what the
    // user chose. A cancelled dialog is therefore still a successful call.
    bool Answer(const String&, PrintDialogAnswer& answer) override
    {
        ++asked;
        answer = next;
        return runs;
    }

    PrintDialogAnswer next;
    bool runs = true;
    int asked = 0;
};

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The responder is set for the class, not for one job, and points into this fixture.
        // TearDown has to clear it before the dialog is destroyed.
        PrintJob::SetDialogResponder(&dialog);
        // Without a printer a job without a dialog prints here.
        PrintJob::SetDefaultPdfPath(PlatformTest::ToString(Pdf()));
    }
    void TearDown() override
    {
        PrintJob::SetDialogResponder(nullptr);
        PrintJob::SetDefaultPdfPath(String());
    }

    std::string Pdf() const { return folder.Native() + "/print.pdf"; }

    void AcceptInto(const std::string& path)
    {
        dialog.next.accepted = true;
        dialog.next.pdfPath = PlatformTest::ToString(path);
    }

    std::string ReadPdf() const
    {
        // A missing file gives an empty string, so the checks on the content fail without a
        // separate test for opening.
        std::ifstream in(Pdf(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Everything in the folder: a finished print leaves its file and nothing beside it.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Native()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Opens a document of one page whose picture is `side` pixels square.
    static bool PrintOnePage(PrintJob& job, u32 side, IntVector2& page)
    {
        bool accepted = false;
        // The order counts: a document is begun only after the dialog has run and was accepted.
        // The page is left open on success, so that each test can end, cancel or abandon it.
        if (!job.ShowPrintDialog(nullptr, accepted) || !accepted || !job.BeginDocument(String("Test Print")))
            return false;
        job.GetPageSize(page);
        job.BeginPage();
        // Three bytes for each pixel and no padding between rows: a side of 48 gives rows of 144
        // bytes and 6912 bytes in all. The image only points to this buffer, which must live until
        // DrawImage has returned.
        std::vector<u8> pixels(static_cast<std::size_t>(side) * side * 3, 0x80);
        PrintJob::Image image;
        image.width = side;
        image.height = side;
        image.bytesPerRow = side * 3;
        image.pixels = pixels.data();
        // The shorter side of the page keeps the square inside it in portrait and landscape alike.
        const s32 square = std::min(page.x, page.y);
        return job.DrawImage(IntRect(0, 0, square, square), image);
    }

    static u32 CountPages(const std::string& pdf)
    {
        u32 pages = 0;
        // The search text also matches the start of "/Type /Pages", the node that groups the
        // pages, so twelve characters are compared to leave it out. A PDF with one page and one
        // such node has two matches and counts as 1.
        for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
             at = pdf.find("/Type /Page", at + 1))
            pages += pdf.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
        return pages;
    }

    PlatformTest::TemporaryFolder folder;
    ScriptedPrintDialog dialog;
};

TEST_F(PrintJobTest, AnAcceptedPrintWritesOnePagePdfWithThePicture)
{
    AcceptInto(Pdf());
    const RefPointer<PrintJob> job = Make<PrintJob>();
    IntVector2 page;
    ASSERT_TRUE(PrintOnePage(*job, 48, page));
    EXPECT_GT(page.x, 100);
    EXPECT_GT(page.y, 100);
    EXPECT_FALSE(std::filesystem::exists(Pdf())) << "the file appears only when the document is ended";
    job->EndPage();
    job->EndDocument();

    const std::string pdf = ReadPdf();
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(CountPages(pdf), 1u);
    // The picture is stored with its own 48 pixels and not resampled to the size of the page.
    EXPECT_NE(pdf.find("/Width 48"), std::string::npos);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"print.pdf"});
    // The variable still holds the real page size from above, so the zero must come from this
    // call.
    job->GetPageSize(page);
    EXPECT_EQ(page.x, 0) << "the session ends with the document";
}

TEST_F(PrintJobTest, ACancelledOrFailedDialogPrintsNothing)
{
    struct Case
    {
        const char* name;
        bool runs;
        bool accepted;
        bool expected;
    };
    // The failed case carries an accepted answer on purpose: when the dialog didn't run, that
    // answer must not count.
    const Case cases[] = {{"cancelled", true, false, true}, {"failed", false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AcceptInto(Pdf());
        dialog.runs = c.runs;
        dialog.next.accepted = c.accepted;
        const RefPointer<PrintJob> job = Make<PrintJob>();
        // Starts as the opposite of the scripted answer, so the call has to write it. After a
        // failed dialog the value is not checked.
        bool accepted = !c.accepted;
        EXPECT_EQ(job->ShowPrintDialog(nullptr, accepted), c.expected);
        if (c.expected)
        {
            EXPECT_EQ(accepted, c.accepted);
        }
    }
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PrintJobTest, AnAbandonedDocumentLeavesNoFileAndNoDraft)
{
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "destroyed with its page open");
        AcceptInto(Pdf());
        RefPointer<PrintJob> job = Make<PrintJob>();
        IntVector2 page;
        ASSERT_TRUE(PrintOnePage(*job, 16, page));
        if (cancel)
            job->Cancel();
        // Drops the only reference and so destroys the job. In the second round this happens with
        // page and document still open, and the destructor alone has to clear up.
        job = nullptr;
        EXPECT_TRUE(FolderEntries().empty());
    }
}

TEST_F(PrintJobTest, NothingIsDrawnOutsideAPageOrWithoutPixels)
{
    AcceptInto(Pdf());
    const RefPointer<PrintJob> job = Make<PrintJob>();
    PrintJob::Image image;
    std::vector<u8> pixels(16 * 16 * 3);
    image.width = 16;
    image.height = 16;
    image.bytesPerRow = 48;
    image.pixels = pixels.data();
    // No document has been begun yet, so there is nothing to draw on.
    EXPECT_FALSE(job->DrawImage(IntRect(0, 0, 10, 10), image));
    // No dialog was shown, so the job prints to the default path from SetUp.
    ASSERT_TRUE(job->BeginDocument(String("Test Print")));
    EXPECT_FALSE(job->DrawImage(IntRect(0, 0, 10, 10), image)) << "no page begun";
    job->BeginPage();
    PrintJob::Image empty;
    EXPECT_FALSE(job->DrawImage(IntRect(0, 0, 10, 10), empty));
    EXPECT_TRUE(job->DrawImage(IntRect(0, 0, 10, 10), image));
    // Called without EndPage: the open page must still be finished and counted once.
    job->EndDocument();
    EXPECT_EQ(CountPages(ReadPdf()), 1u);
}

} // namespace
} // namespace VARO
