#pragma once

#include "Base/BasicArray.h"
#include "Base/Platform.h"
#include "Base/String.h"
#include "KIVLib/Application/KIVApplication.h"
#include "Platform/Qt/Window.h"
#include "Storage/RootDirectory.h"
#include "Support/TestText.h"

#include <string>
#include <vector>

namespace VARO::PaletteTest {

inline const BasicArray<String>& ApplicationArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/Kivmaker")};
    return arguments;
}

// The application of the palette controls: answers every message box with `answer` and
// writes down what it asked as "kind message / title".
class AnsweringApplication : public KIVApplication
{
public:
    AnsweringApplication() : KIVApplication(String("Kivmaker Test"), ApplicationArguments(), nullptr) {}

    int MessageBox(u32 kind, const String& message, const String* title, const String*, const String*,
                   const String*) override
    {
        asked.push_back(std::to_string(kind) + " " + ToStd(message) + " / " + (title ? ToStd(*title) : ""));
        return answer;
    }

    std::vector<std::string> asked;
    int answer = 1;
};

// Serves the folder as the asset folder again: the application installed the desktop's
// folders as it started.
inline void ServeAssetFolder(const std::string& native)
{
    Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) {
        return id == 9 ? RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false)
                       : RefPointer<Directory>();
    });
}

// Moves there, presses and releases the button.
inline void ClickAt(Window& window, const Vector2& point, u32 button)
{
    window.OnMouseMove(point);
    window.PumpMessages();
    window.OnMouseDown(point, button);
    window.PumpMessages();
    window.OnMouseUp(point, button);
    window.PumpMessages();
}

} // namespace VARO::PaletteTest
