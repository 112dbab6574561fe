#pragma once

#include "Base/String.h"

namespace VARO {

// The user's answer to the print dialog.
struct PrintDialogAnswer
{
    bool accepted = false;
    // Native path of the PDF file to print into; empty keeps the printer the job chose.
    String pdfPath;
};

// Answers the print dialog in place of a person (tests); installed with
// PrintJob::SetDialogResponder.
class PrintDialogResponder
{
public:
    virtual ~PrintDialogResponder() = default;
    // False stands for a dialog that failed to run.
    virtual bool Answer(const String& defaultPdfPath, PrintDialogAnswer& answer) = 0;
};

} // namespace VARO
