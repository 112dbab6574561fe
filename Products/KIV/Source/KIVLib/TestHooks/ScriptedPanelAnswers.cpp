/*
 * Stands in for the person at the file panels, the print dialog and the desktop. Lua calls set one
 * of two sources, a fixed path or a file to read, and CurrentAnswer turns whichever is set into a
 * path each time a panel asks. The file panel and the print dialog both treat an empty path as
 * cancel. The shared object takes effect once Install has registered it as responder and opener.
 */
#include "KIVLib/TestHooks/ScriptedPanelAnswers.h"

#include "Base/AString.h"
#include "Base/TextEncoding.h"
#include "KIVLib/Application/LuaKIVApplication.h"
#include "Platform/Qt/DesktopServices.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/PrintJob.h"
#include "Script/LuaBinding.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace VARO {

namespace {

bool EndsWithType(const String& path, const String& type)
{
    // The dot is part of the ending and something must stand before it: for type "ldr", "car.LDR"
    // matches, while "carldr" and a bare ".ldr" do not.
    String ending(".");
    ending += type;
    const u32 length = path.GetLength();
    return length > ending.GetLength() &&
           path.CompareNoCase(length - ending.GetLength(), ending.GetLength(), ending) == 0;
}

String FirstLineOf(const String& file)
{
    const AString native = file.ToUTF8();
    std::ifstream stream(std::string(native.GetData(), native.GetLength()));
    std::string line;
    // A file that cannot be opened or holds no line gives an empty path, the same as a blank first
    // line, so the panel is cancelled.
    if (!stream || !std::getline(stream, line))
        return String();
    return DecodeString(TextEncoding::UTF8, line.data(), static_cast<u32>(line.size()));
}

int AnswerPanelsFrom(lua_State* state)
{
    // Checked while no String is alive yet, since a Lua error may jump out of the function past
    // its destructors.
    luaL_checkstring(state, 1);
    ScriptedPanelAnswers::Shared().AnswerFrom(LuaToString(state, 1));
    return 0;
}

// Confirms every file panel with the one file given, as a person who types its name would.
int AnswerFilePanels(lua_State* state)
{
    LuaCheckAdaptee<LuaKIVApplication>(state, 1);
    if (!lua_isnoneornil(state, 2))
        luaL_checkstring(state, 2);
    ScriptedPanelAnswers::Shared().AnswerWith(lua_isnoneornil(state, 2) ? String() : LuaToString(state, 2));
    return 0;
}

const luaL_Reg kivFunctions[] = {
    {"AnswerPanelsFrom", AnswerPanelsFrom},
    {nullptr, nullptr},
};

const luaL_Reg applicationFunctions[] = {
    {"AnswerFilePanels", AnswerFilePanels},
    {nullptr, nullptr},
};

} // namespace

ScriptedPanelAnswers& ScriptedPanelAnswers::Shared()
{
    static ScriptedPanelAnswers answers;
    return answers;
}

void ScriptedPanelAnswers::Install()
{
    SetFilePanelResponder(this);
    PrintJob::SetDialogResponder(this);
    DesktopServices::SetOpener(this);
}

// Each of the two setters clears the other's source, so the latest call wins; with both empty,
// panels are cancelled.
void ScriptedPanelAnswers::AnswerWith(const String& nativePath)
{
    chosenPath = nativePath;
    answersFile = String();
}

void ScriptedPanelAnswers::AnswerFrom(const String& file)
{
    answersFile = file;
    chosenPath = String();
}

String ScriptedPanelAnswers::CurrentAnswer() const
{
    return answersFile.IsEmpty() ? chosenPath : FirstLineOf(answersFile);
}

void ScriptedPanelAnswers::Answer(const FilePanelRequest& request, FilePanelAnswer& answer)
{
    answer.nativePath = CurrentAnswer();
    answer.confirmed = !answer.nativePath.IsEmpty();
    // Stays 0 when no filter fits or the path is empty. With the types "lxf" and "ldr" in that
    // order, "/tmp/car.ldr" gives 1.
    answer.filterIndex = 0;
    for (u32 i = 0; i < request.filters.GetSize(); ++i)
    {
        if (EndsWithType(answer.nativePath, request.filters[i].second))
        {
            answer.filterIndex = i;
            break;
        }
    }
}

bool ScriptedPanelAnswers::Answer(const String&, PrintDialogAnswer& answer)
{
    answer.pdfPath = CurrentAnswer();
    answer.accepted = !answer.pdfPath.IsEmpty();
    // True even for a cancel, which is told by accepted alone.
    return true;
}

bool ScriptedPanelAnswers::Open(const String& url)
{
    const AString text = url.ToUTF8();
    // A web page, as the shipped program would hand it to the browser; anything else to the desktop.
    const std::string address = text.GetData();
    // Searching backwards from position 0 tests only the beginning of the text; the match is
    // case-sensitive.
    const bool webPage = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    std::fprintf(stderr, "%s%s\n", webPage ? "Open URL: " : "Desktop opens: ", text.GetData());
    std::fflush(stderr);
    return true;
}

const luaL_Reg* ScriptedPanelAnswers::GetKIVFunctions()
{
    return kivFunctions;
}

const luaL_Reg* ScriptedPanelAnswers::GetApplicationFunctions()
{
    return applicationFunctions;
}

} // namespace VARO
