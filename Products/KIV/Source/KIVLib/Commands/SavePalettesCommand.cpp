/*
 * Writes the palette's bags one after another, gathering failures instead of stopping at the
 * first. Each bag gets a cleaned and numbered name from MakeFileName and then goes to the PAXML
 * writer. The list of taken names lives for one run, so a later run starts again from the plain
 * names.
 */
#include "KIVLib/Commands/SavePalettesCommand.h"

#include "Base/TraceHook.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "Platform/Qt/Application.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// Applies before the number and the extension are added, so the finished file name can be longer.
constexpr u32 kMaxBaseLength = 100;

// Bag names come from palette files and models: nothing in them may lead out of the folder.
String HarmlessComponent(const String& text)
{
    String safe;
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const UniChar c = text.GetAt(i);
        const bool separatorOrControl = c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f;
        safe.Append(separatorOrControl ? UniChar('_') : c);
    }
    safe.Trim();
    // With separators already replaced, "../Castle" is ".._Castle" here and ends as "_Castle",
    // while ".." leaves nothing and falls back to "Palette".
    const u32 firstKept = safe.FindFirstNotOf(String("."));
    safe = firstKept == String::npos ? String() : safe.SubString(firstKept);
    if (safe.GetLength() > kMaxBaseLength)
        safe = safe.SubString(0, kMaxBaseLength);
    // Cutting the dots or the length can leave a space at either end, hence the second trim.
    safe.Trim();
    return safe.IsEmpty() ? String("Palette") : safe;
}

bool IsTaken(const String& name, const BasicArray<String>& taken)
{
    // Case is ignored because names differing only in case would meet in one file on some file
    // systems.
    for (const String& other : taken)
        if (other.EqualsNoCase(name))
            return true;
    return false;
}

} // namespace

SavePalettesCommand::SavePalettesCommand(BrickPaletteControl* paletteControl)
    : Command(true, false), control(paletteControl)
{
}

SavePalettesCommand::~SavePalettesCommand() = default;

String SavePalettesCommand::MakeFileName(const BrickPalette::Bag& bag, BasicArray<String>& taken)
{
    const String& source = bag.path.GetName().IsEmpty() ? bag.name : bag.path.GetName();
    const String base = HarmlessComponent(source);
    String name = base;
    name += ".paxml";
    // Three bags named Castle give "Castle.paxml", "Castle 2.paxml" and "Castle 3.paxml".
    for (u32 number = 2; IsTaken(name, taken); ++number)
    {
        name = base;
        name += " ";
        name.Append(number);
        name += ".paxml";
    }
    taken.Append(name);
    return name;
}

void SavePalettesCommand::Do()
{
    BrickPalette* palette = control ? control->GetBrickPalette() : nullptr;
    if (!palette)
        return;
    Application* application = Application::Get();
    const RefPointer<Directory> userData = application ? application->GetUserDataDirectory() : nullptr;
    const RefPointer<Directory> folder = userData ? userData->OpenDirectory(String("SavedPalettes"), true) : nullptr;
    BasicArray<String> taken;
    BasicArray<String> failed;
    BrickPaletteBagLoaderPAXML writer;
    for (auto bag = palette->GetBagsBegin(); bag != palette->GetBagsEnd(); ++bag)
    {
        const String name = MakeFileName(**bag, taken);
        Path path;
        path.SetFromElement(folder.Get());
        // Without a folder each bag still gets its name and joins the failed list, so the user
        // learns of all of them.
        if (!folder || !path.Append(name) || !writer.Save(path, **bag))
            failed.Append(name);
    }
    if (!failed.IsEmpty())
        ReportFailures(failed);
}

// Traces one line for each bag, but shows a single warning with the names joined by commas.
void SavePalettesCommand::ReportFailures(const BasicArray<String>& failed)
{
    String names;
    for (const String& name : failed)
    {
        String line("Cannot save palette: ");
        line += name;
        Trace(line, true);
        if (!names.IsEmpty())
            names += ", ";
        names += name;
    }
    ShowCommandWarning(LocalizedString(String("UNABLETOSAVEPALETTES")), names);
}

} // namespace VARO
