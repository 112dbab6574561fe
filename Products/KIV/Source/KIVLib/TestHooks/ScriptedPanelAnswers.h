#pragma once

#include "Base/String.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/PrintDialogResponder.h"

struct luaL_Reg;

namespace VARO {

// Answers the file panels and the print dialog of a run that has nobody to answer them.
// Until a script gives an answer, every panel is cancelled. A script gives it either once
// for every panel that follows ("KIV.application:AnswerFilePanels(path)", nil to cancel
// again) or as a file whose first line, read as each panel opens, is the chosen path
// ("KIV.AnswerPanelsFrom(answersFile)"), so that a test can answer between its steps. An
// empty or missing answer cancels. A save panel's filter is the first whose type the path
// ends in. What would open on the desktop is written to stderr instead: a web page as
// "Open URL: <url>", anything else (the manual, a folder) as "Desktop opens: <url>".
class ScriptedPanelAnswers : public FilePanelResponder, public PrintDialogResponder, public DesktopOpener
{
public:
    // One for the whole run: the panels it answers outlive every script state.
    static ScriptedPanelAnswers& Shared();
    // Answers every file panel, the print dialog and the desktop from now on.
    void Install();

    void AnswerWith(const String& nativePath);
    void AnswerFrom(const String& answersFile);

    void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) override;
    bool Answer(const String& defaultPdfPath, PrintDialogAnswer& answer) override;
    bool Open(const String& url) override;

    // "AnswerPanelsFrom", published in the table "KIV".
    static const luaL_Reg* GetKIVFunctions();
    // "AnswerFilePanels", a method of the application's script object.
    static const luaL_Reg* GetApplicationFunctions();

private:
    String CurrentAnswer() const;

    String chosenPath;
    String answersFile;
};

} // namespace VARO
