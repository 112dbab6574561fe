#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Script/LuaControl.h"

namespace VARO {

// The script class "WindowControl" (base "Control"): a panel that holds one
// content control inside margins, sizes itself to that content, can be
// minimised to its minimum height and restored, tells the script
// "OnMinimized", and keeps its position, size and minimised state in a
// preference. The window's own "OnRectangleChanged" handler is not called.
class LuaWindowControl : public LuaControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    static LuaWindowControl* CheckSelf(lua_State* state, int index);

    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DefineEventHandlers(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;

    void SetMinimized(bool minimize);
    bool IsMinimized() const { return minimized; }
    void SetContent(Control* newContent);
    Control* GetContent() const { return content.Get(); }
    // Left, top, right, bottom.
    void SetMargins(const float (&newMargins)[4]);
    void UpdateContentLayout();
    // "x y width height yes|no" under the preference key.
    void SavePreference();
    void RestoreFromPreference();
    const String& GetPreference() const { return preference; }
    const Vector2& GetRestoredSize() const { return restoredSize; }

private:
    Vector2 MarginSize() const;
    void ContentResized();

    RefPointer<Control> content;
    bool minimized = false;
    u32 depth = 0;
    Vector2 restoredSize{0.0f, 0.0f};
    float margins[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    String preference;
    bool saveSize = true;
    bool savePosition = true;
};

} // namespace VARO
