#pragma once

#include "Base/Geometry/IntRect.h"
#include "Base/Geometry/IntVector2.h"
#include "Base/Object.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <memory>

namespace VARO {

class PrintDialogResponder;
class Window;

// One print of one document on the desktop's printing service: the print dialog, a
// document, its pages, the printable page size and RGB images drawn into a page. Without
// a printer the document is a PDF file, which appears only once the document was ended.
// Lengths are points (1/72 inch); page rectangles are measured from the top-left corner
// of the printable area, y downwards.
class PrintJob : public virtual Object
{
public:
    // Packed 24-bit RGB pixels, the first row at the top.
    struct Image
    {
        u32 width = 0;
        u32 height = 0;
        u32 bytesPerRow = 0;
        const u8* pixels = nullptr;
    };

    PrintJob();
    // A document still open is abandoned: a PDF file is then not written at all.
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Application-modal; the parent is not used. True with `accepted` false when the user
    // cancelled; false when the dialog could not run.
    bool ShowPrintDialog(Window* parent, bool& accepted);
    // Opens the document, with default settings when no dialog was shown.
    bool BeginDocument(const String& jobName);
    // The printable area's width and height, truncated; (0, 0) before a session exists.
    void GetPageSize(IntVector2& size);
    void BeginPage();
    // False for an image without pixels or outside an open page.
    bool DrawImage(const IntRect& rect, const Image& image);
    void EndPage();
    // Finishes the document (a PDF file then takes its place) and ends the session.
    void EndDocument();
    // Abandons the document without finishing it and ends the session.
    void Cancel();

    // The file a PDF print goes to when the dialog gives none (native path); read at
    // session creation.
    static void SetDefaultPdfPath(const String& nativePath);
    // Not owned; null restores the desktop's dialog.
    static void SetDialogResponder(PrintDialogResponder* responder);

private:
    class Session;

    bool CreateSession();
    void ReleaseSession();

    std::unique_ptr<Session> session;
};

} // namespace VARO
