#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// What one file panel asks of the user, as the panel shows it.
struct FilePanelRequest
{
    enum class Kind
    {
        Save,
        Open,
        ChooseDirectory,
    };

    Kind kind = Kind::Open;
    // Native path; empty for the desktop's own choice.
    String startFolder;
    String fileName;
    // The usable filters (name, type without point), in order.
    BasicArray<Pair<String, String>> filters;
    // Save and open panels: the window title and the confirm button's text;
    // empty keeps the desktop's own.
    String title;
    // The folder panel's message.
    String message;
};

// The user's answer to one panel.
struct FilePanelAnswer
{
    bool confirmed = false;
    // Native path of the chosen file or folder.
    String nativePath;
    // The save panel's chosen filter.
    u32 filterIndex = 0;
};

} // namespace VARO
