#pragma once

#include "Base/String.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/PrintDialogResponder.h"

struct lua_State;

namespace VARO {

// Answers file panels and the print dialog from a text file, for runs of the built program
// that have nobody to answer them (process tests, which already send alerts to stderr). The
// file's first line, read when a panel opens, is the chosen path; an empty or missing file
// cancels. A save panel's filter is the one whose type the path ends in. What would open on
// the desktop (a web page, the manual) is written to stderr as "Desktop opens: <url>" instead.
class ScriptedPanelAnswers : public FilePanelResponder, public PrintDialogResponder, public DesktopOpener
{
public:
    // Publishes "KIV.AnswerPanelsFrom(answersFile)" and "KIV.DescribeMenuBar()" to scripts,
    // only in unattended runs.
    static void Publish(lua_State* state);

    void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) override;
    bool Answer(const String& defaultPdfPath, PrintDialogAnswer& answer) override;
    bool Open(const String& url) override;

private:
    static int AnswerPanelsFrom(lua_State* state);
    String ReadAnswer() const;

    String answersFile;
};

} // namespace VARO
