/*
 * Prints images page by page through Qt's printer and painter, on paper or into a PDF file. One
 * session holds both, from the dialog or `BeginDocument` until the document ends, is cancelled or
 * fails to start, which is how the dialog's choices reach the document. The calls go: the dialog
 * if wanted, `BeginDocument`, then `BeginPage`, `DrawImage` and `EndPage` for each page, then
 * `EndDocument` or `Cancel`. A mutex guards the default PDF path and the dialog responder, which
 * all jobs share.
 */
#include "Platform/Qt/PrintJob.h"

#include "Platform/Qt/KeyboardReturn.h"
#include "Platform/Qt/PrintDialogResponder.h"
#include "Platform/Qt/QtStrings.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace VARO {

namespace {

constexpr double kPointsPerInch = 72.0;

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Null means that the real dialog is shown. The pointer is not owned, so a responder must live as
// long as it is installed.
PrintDialogResponder*& Responder()
{
    static PrintDialogResponder* responder = nullptr;
    return responder;
}

String& DefaultPdfPath()
{
    static String path;
    return path;
}

// Flushes the finished file to disk before it takes the target's place.
bool SyncFile(const QString& path)
{
    const int descriptor = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

// The printer with its painter. A PDF document is drawn into a file beside its target,
// which replaces the target in one step when the document is finished.
class PrintJob::Session
{
public:
    Session() : printer(QPrinter::HighResolution)
    {
        // With no printer installed the output is a PDF from the start.
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer.setOutputFormat(QPrinter::PdfFormat);
    }

    bool IsPdf() const { return printer.outputFormat() == QPrinter::PdfFormat; }

    // Declared before the painter, so destroyed after it: a painter must not outlive the device it
    // draws on.
    QPrinter printer;
    QPainter painter;
    QString pdfTarget;
    // Empty unless a PDF document was begun; a name here tells the ending calls that there is a
    // file to rename or remove.
    QString pdfDraft;
    bool documentOpen = false;
    bool pageOpen = false;
    u32 pagesBegun = 0;
};

PrintJob::PrintJob() = default;

PrintJob::~PrintJob()
{
    // A job that goes before `EndDocument` is cancelled, so a half-drawn PDF does not replace the
    // target.
    if (session)
        Cancel();
}

void PrintJob::SetDefaultPdfPath(const String& nativePath)
{
    const std::lock_guard<std::mutex> lock(SettingsMutex());
    DefaultPdfPath() = nativePath;
}

void PrintJob::SetDialogResponder(PrintDialogResponder* responder)
{
    const std::lock_guard<std::mutex> lock(SettingsMutex());
    Responder() = responder;
}

bool PrintJob::CreateSession()
{
    if (session)
        return true;
    session = std::make_unique<Session>();
    // The session exists even when this is false, so callers release it; otherwise the next call
    // would take it for a good one.
    return session->printer.isValid();
}

void PrintJob::ReleaseSession()
{
    session.reset();
}

// True means that the dialog ran, even if the user turned it down; the answer is in `accepted`,
// and the session is kept either way.
bool PrintJob::ShowPrintDialog(Window* /*parent*/, bool& accepted)
{
    accepted = false;
    if (!CreateSession())
    {
        ReleaseSession();
        return false;
    }
    PrintDialogResponder* responder = nullptr;
    String defaultPdf;
    {
        // Copied out under the lock, which is free again before the dialog or the responder runs,
        // so a responder may call the setters without a deadlock.
        const std::lock_guard<std::mutex> lock(SettingsMutex());
        responder = Responder();
        defaultPdf = DefaultPdfPath();
    }
    if (responder)
    {
        PrintDialogAnswer answer;
        if (!responder->Answer(defaultPdf, answer))
        {
            ReleaseSession();
            return false;
        }
        accepted = answer.accepted;
        if (!answer.pdfPath.IsEmpty())
        {
            session->printer.setOutputFormat(QPrinter::PdfFormat);
            session->printer.setOutputFileName(ToQString(answer.pdfPath));
        }
        return true;
    }
    if (session->IsPdf() && !defaultPdf.IsEmpty())
        session->printer.setOutputFileName(ToQString(defaultPdf));
    const KeyboardReturn keyboard;
    QPrintDialog dialog(&session->printer);
    accepted = dialog.exec() == QDialog::Accepted;
    return true;
}

bool PrintJob::BeginDocument(const String& jobName)
{
    if (!CreateSession())
    {
        ReleaseSession();
        return false;
    }
    if (session->documentOpen)
        return false;
    QPrinter& printer = session->printer;
    printer.setDocName(ToQString(jobName));
    if (session->IsPdf())
    {
        // The first name that is set wins: the printer's output file, the default path, then the
        // job's name in the documents folder, "Plan.pdf" for the job "Plan".
        QString target = printer.outputFileName();
        if (target.isEmpty())
        {
            const std::lock_guard<std::mutex> lock(SettingsMutex());
            target = ToQString(DefaultPdfPath());
        }
        if (target.isEmpty())
            target = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" +
                     ToQString(jobName) + ".pdf";
        session->pdfTarget = target;
        // "Plan.pdf" is drawn into "Plan.pdf.printing" in the same folder, since a rename replaces
        // a file in one step only within one file system.
        session->pdfDraft = target + ".printing";
        printer.setOutputFileName(session->pdfDraft);
    }
    if (!session->painter.begin(&printer))
    {
        if (!session->pdfDraft.isEmpty())
            std::remove(session->pdfDraft.toLocal8Bit().constData());
        ReleaseSession();
        return false;
    }
    session->documentOpen = true;
    return true;
}

void PrintJob::GetPageSize(IntVector2& size)
{
    size = IntVector2{0, 0};
    if (!session)
        return;
    // In points with the fraction cut, so 559.3 gives 559 and the size never exceeds the printable
    // area. Without a session it stays 0 by 0.
    const QRectF area = session->printer.pageLayout().paintRect(QPageLayout::Point);
    size.x = static_cast<s32>(std::trunc(area.width()));
    size.y = static_cast<s32>(std::trunc(area.height()));
}

void PrintJob::BeginPage()
{
    if (!session || !session->documentOpen || session->pageOpen)
        return;
    // The painter's `begin` has already opened the first page; a `newPage` for it would leave a
    // blank sheet.
    if (session->pagesBegun > 0)
        session->printer.newPage();
    ++session->pagesBegun;
    session->pageOpen = true;
    QPainter& painter = session->painter;
    // One painter serves all pages and `scale` multiplies, so the previous page's scale has to go
    // first.
    painter.resetTransform();
    // The painter starts at the printable area's top-left corner in device pixels.
    const double scale = session->printer.resolution() / kPointsPerInch;
    // From here one unit is one point, as in `GetPageSize`: at 1200 dots per inch the scale is
    // 1200 / 72, about 16.67.
    painter.scale(scale, scale);
    const QRectF area = session->printer.pageLayout().paintRect(QPageLayout::Point);
    painter.setClipRect(QRectF(0.0, 0.0, area.width(), area.height()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

bool PrintJob::DrawImage(const IntRect& rect, const Image& image)
{
    // Pixels take three bytes, so a row of 100 needs at least 300; a shorter row would make the
    // drawing read beyond it.
    if (!session || !session->pageOpen || !image.pixels || image.width == 0 || image.height == 0 ||
        image.bytesPerRow < image.width * 3)
        return false;
    // Wraps the caller's pixels without copying them; `bytesPerRow` allows for padding at the row
    // ends.
    const QImage picture(image.pixels, static_cast<int>(image.width), static_cast<int>(image.height),
                         static_cast<qsizetype>(image.bytesPerRow), QImage::Format_RGB888);
    session->painter.drawImage(QRectF(rect.left, rect.top, rect.GetWidth(), rect.GetHeight()), picture);
    return true;
}

void PrintJob::EndPage()
{
    // Only stops further drawing; the sheet itself is finished by the next `newPage` or the
    // painter's `end`.
    if (session)
        session->pageOpen = false;
}

void PrintJob::EndDocument()
{
    if (!session)
        return;
    if (session->documentOpen)
    {
        EndPage();
        // Ends the painter before the sync, because this writes the rest of the PDF into the
        // draft.
        session->painter.end();
        session->documentOpen = false;
        if (!session->pdfDraft.isEmpty())
        {
            const QByteArray draft = session->pdfDraft.toLocal8Bit();
            // If the sync or the rename fails, the draft is removed and an older target stays as
            // it was.
            if (!SyncFile(session->pdfDraft) ||
                std::rename(draft.constData(), session->pdfTarget.toLocal8Bit().constData()) != 0)
                std::remove(draft.constData());
        }
    }
    ReleaseSession();
}

void PrintJob::Cancel()
{
    if (!session)
        return;
    if (session->documentOpen)
    {
        // Has to come before `end`, which would otherwise finish the job and let it print. A PDF
        // needs no abort, as its draft is removed below.
        if (!session->IsPdf())
            session->printer.abort();
        session->painter.end();
        session->documentOpen = false;
        if (!session->pdfDraft.isEmpty())
            std::remove(session->pdfDraft.toLocal8Bit().constData());
    }
    ReleaseSession();
}

} // namespace VARO
