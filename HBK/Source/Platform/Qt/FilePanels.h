#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class Directory;
class FilePanelResponder;
class Path;
class Window;

// The native file panels. Each blocks until the user has answered (the main
// loop's timer keeps ticking meanwhile), answers true when the user confirmed
// and then sets `result`; on cancel it answers false and leaves `result` as it
// was. Filters are (name shown, type without point) pairs; a pair with an
// empty name or type is left out. A start folder that does not exist is left
// to the desktop. With a parent window the panel is modal to that window.
// Without a desktop application nothing is shown and the answer is false.

// The chosen file gets the type of the chosen filter when it does not end
// with it. `selectedFilter` (may be null) receives the chosen filter's index
// among the usable ones, 0 when there is no choice.
bool ShowSaveFilePanel(Path& result, Directory* startDirectory, const String& fileName,
                       const BasicArray<Pair<String, String>>& filters, u32* selectedFilter, Window* parent,
                       const String& title);
// One existing file, never a folder; only the filter types are used.
bool ShowOpenFilePanel(Path& result, Directory* startDirectory, const String& fileName,
                       const BasicArray<Pair<String, String>>& filters, Window* parent, const String& title);
// One existing folder, never a file.
bool ShowChooseDirectoryPanel(Path& result, const String& message, Directory* startDirectory, Window* parent);

// Installs the responder (not owned) that answers every panel in place of the
// desktop; null shows real panels again.
void SetFilePanelResponder(FilePanelResponder* responder);

} // namespace VARO
