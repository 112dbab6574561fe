/*
 * Stands in for the user in unattended runs. Publish offers the functions to scripts; a script
 * then calls AnswerPanelsFrom, which stores the path of the answers file and installs one shared
 * object as responder for file panels, print dialog and desktop opener. From then on each panel
 * reads the file afresh, so a script can change the answer between panels.
 */
#include "KIVLib/Application/ScriptedPanelAnswers.h"

#include "Base/AString.h"
#include "Base/TextEncoding.h"
#include "KIVLib/Application/ScriptedMenuBarReport.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/DesktopServices.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/PrintJob.h"
#include "Script/LuaObject.h"
#include "Script/LuaValueConversions.h"

#include <cstdio>
#include <fstream>
#include <string>


namespace VARO {

namespace {

// One for the whole run: the panels it answers outlive every script state.
ScriptedPanelAnswers& Shared()
{
    static ScriptedPanelAnswers answers;
    return answers;
}

bool EndsWithType(const String& path, const String& type)
{
    String ending(".");
    ending += type;
    const u32 length = path.GetLength();
    // Strictly longer, so a bare ".pdf" does not match type "pdf"; "a.pdf" does, comparing 4
    // characters from index 1 without regard to case.
    return length > ending.GetLength() &&
           path.CompareNoCase(length - ending.GetLength(), ending.GetLength(), ending) == 0;
}

} // namespace

void ScriptedPanelAnswers::Publish(lua_State* state)
{
    if (!state || !AlertsGoToStandardError())
        return;
    lua_getglobal(state, "KIV");
    if (lua_istable(state, -1))
    {
        lua_pushcfunction(state, AnswerPanelsFrom);
        lua_setfield(state, -2, "AnswerPanelsFrom");
        lua_pushcfunction(state, ScriptedMenuBarReport::DescribeMenuBar);
        lua_setfield(state, -2, "DescribeMenuBar");
    }
    // Pops the value of the global, table or not, so the Lua stack is left as it was found.
    lua_pop(state, 1);
}

int ScriptedPanelAnswers::AnswerPanelsFrom(lua_State* state)
{
    // Raises a Lua error for an unusable argument before any responder is replaced.
    luaL_checkstring(state, 1);
    ScriptedPanelAnswers& answers = Shared();
    answers.answersFile = LuaToString(state, 1);
    SetFilePanelResponder(&answers);
    PrintJob::SetDialogResponder(&answers);
    DesktopServices::SetOpener(&answers);
    return 0;
}

String ScriptedPanelAnswers::ReadAnswer() const
{
    const AString file = answersFile.ToUTF8();
    std::ifstream stream(std::string(file.GetData(), file.GetLength()));
    std::string line;
    if (!stream || !std::getline(stream, line))
        return String();
    return DecodeString(TextEncoding::UTF8, line.data(), static_cast<u32>(line.size()));
}

void ScriptedPanelAnswers::Answer(const FilePanelRequest& request, FilePanelAnswer& answer)
{
    answer.nativePath = ReadAnswer();
    answer.confirmed = !answer.nativePath.IsEmpty();
    // The first matching filter wins; when none matches, filterIndex keeps the value the caller
    // gave it.
    for (u32 i = 0; i < request.filters.GetSize(); ++i)
    {
        if (EndsWithType(answer.nativePath, request.filters[i].second))
        {
            answer.filterIndex = i;
            break;
        }
    }
}

bool ScriptedPanelAnswers::Open(const String& url)
{
    const AString text = url.ToUTF8();
    std::fprintf(stderr, "Desktop opens: %s\n", text.GetData());
    std::fflush(stderr);
    return true;
}

// Ignores the suggested path and returns true even for an empty answer: a cancel shows only in the
// accepted flag.
bool ScriptedPanelAnswers::Answer(const String&, PrintDialogAnswer& answer)
{
    answer.pdfPath = ReadAnswer();
    answer.accepted = !answer.pdfPath.IsEmpty();
    return true;
}

} // namespace VARO
