#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/ControlObserver.h"
#include "UI/TextInputControlObserver.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

class ScrollContainerControl;
class TextInputControl;
class TextOutputControl;

// A developer's console: an input line at the bottom runs one line of Lua
// at a time in the application's state, and the scrolled output above it
// shows the echoed lines, their compile and run errors, and the values that
// "/p path" looks up below the global table. It runs any code with every
// library open, so only developer mode makes one.
class LuaConsole : public BufferedAbleRenderControl, public TextInputControlObserver, public ControlObserver
{
public:
    // The font of input and output: the interface's system font.
    static constexpr u32 FontKind = 7;
    static constexpr u32 FontSize = 15;

    // Keeps the scroll container (which will hold the output) and the state.
    LuaConsole(ControlManager* owner, ScrollContainerControl* scrollContainer, LuaPlus::LuaState* lua);
    ~LuaConsole() override;

    // A console, made and built, when the preference "DeveloperMode" is on;
    // null otherwise or when it cannot be built. The caller puts it in its
    // window.
    static RefPointer<LuaConsole> CreateForDeveloper(ControlManager* manager, ScrollContainerControl* scroll,
                                                     LuaPlus::LuaState* state);
    static bool IsDeveloperMode();

    void FinalRelease() override;
    // Builds the input line and the output; false, nothing built, without a
    // font or a native text field.
    virtual bool OnCreate();
    void OnShown(Control* control) override;
    using BufferedAbleRenderControl::OnShown;
    void OnTextEntered(TextInputControl* input) override;

    // One line of the output, scrolled into view.
    void Print(const String& text);
    // How "/p" shows a value; a table's entries only at the top level.
    static String FormatValue(lua_State* state, int index, bool withEntries);

    TextInputControl* GetInputLine() const { return inputLine.Get(); }
    TextOutputControl* GetOutput() const { return output.Get(); }

private:
    void Inspect(const String& text);
    void Run(const String& text);
    void ScrollToEnd();
    static int Report(lua_State* state);

    RefPointer<TextInputControl> inputLine;
    RefPointer<TextOutputControl> output;
    RefPointer<ScrollContainerControl> scroll;
    LuaPlus::LuaState* luaState;
};

} // namespace VARO
