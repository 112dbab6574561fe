#include "KIVLib/Commands/SaveTraceStringCommand.h"

#include "Base/TraceHook.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/FilePanels.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <vector>

namespace VARO {

namespace {

void ShowWriteError(const char* message)
{
    const String title("Write log error!");
    ShowMessage(String(message), &title);
}

// The byte-order mark and every unit of the text, low byte first.
std::vector<unsigned char> EncodeUTF16LE(const String& text)
{
    std::vector<unsigned char> bytes;
    const u32 length = text.GetLength();
    bytes.reserve(2 + 2 * static_cast<std::size_t>(length));
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    const UniChar* units = text.GetUTF16();
    for (u32 index = 0; index < length; ++index)
    {
        bytes.push_back(static_cast<unsigned char>(units[index] & 0xFF));
        bytes.push_back(static_cast<unsigned char>(units[index] >> 8));
    }
    return bytes;
}

} // namespace

SaveTraceStringCommand::SaveTraceStringCommand(Window* mainWindow) : Command(true, false), window(mainWindow)
{
}

void SaveTraceStringCommand::Do()
{
    Path chosen;
    if (!ShowSaveFilePanel(chosen, nullptr, String(), {}, nullptr, window, String()))
        return;
    const RefPointer<Directory>& folder = chosen.GetDirectory();
    const std::vector<unsigned char> bytes = EncodeUTF16LE(GetTraceLog());
    // The whole file is replaced in one step, so a longer older file leaves
    // no tail and a failed save leaves it whole.
    if (!folder || !folder->ReplaceElementFile(chosen.GetName(), bytes.data(), bytes.size()))
        ShowWriteError("Could not open file for write.");
}

} // namespace VARO
