/*
 * Walks a layout node and appends a native menu item for each entry it accepts. Sub-menus recurse
 * into a new menu, while access groups recurse into the same one, so their entries appear where
 * the group stands. Lua is used in two places: protected access scripts that decide on a group,
 * and dotted paths that lead to command objects.
 */
#include "Script/MenuFromLayout.h"

#include "Base/AStringSplit.h"
#include "Base/Command.h"
#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Resources/LocalizedString.h"
#include "Resources/XMLDOMNode.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Script/StringToKey.h"

namespace VARO {

namespace {

// A scope that is given but holds nil falls back to the globals just as a null pointer does.
LuaPlus::LuaObject ScopeOrGlobals(LuaPlus::LuaState* state, const LuaPlus::LuaObject* scope)
{
    return scope != nullptr && !scope->IsNil() ? *scope : state->GetGlobals();
}

// The entry's text; false for an entry that has neither "text" nor "locText".
bool ReadItemText(const XMLDOMNode& item, String& text)
{
    // "text" wins over "locText" when an item has both.
    if (item.GetAttribute(String("text"), text))
        return true;
    String key;
    if (!item.GetAttribute(String("locText"), key))
        return false;
    text = LocalizedString(key).GetText();
    return true;
}

// Compiles and runs an access script with the scope as its argument. Its
// errors are reported and deny access.
bool IsAccessGranted(LuaPlus::LuaState* state, const String& script, const LuaPlus::LuaObject* scope)
{
    const AString code = script.ToUTF8();
    // The script's own text doubles as the chunk name, so error messages show which script failed.
    if (!LuaLoadBuffer(state, code.GetData(), code.GetLength(), code.GetData()))
        return false;
    // Pushed after the compiled chunk as its single argument, which the script reads as "...".
    ScopeOrGlobals(state, scope).Push();
    if (!LuaPCall(state, 1, 1))
        return false;
    // Lua truth decides: nil and false deny, and so does a script that returns nothing, since the
    // call asks for one result. The number 0 and an empty string grant.
    const bool granted = lua_toboolean(state->GetCState(), -1) != 0;
    state->Pop();
    return granted;
}

// False means there is no script text at all, and the caller then leaves out the whole group.
bool ReadAccessScript(const XMLDOMNode& access, String& script)
{
    if (!access.GetAttribute(String("script"), script))
        script = access.GetText();
    return !script.IsEmpty();
}

void AppendCommandItem(LuaPlus::LuaState* state, const XMLDOMNode& item, const String& text,
                       RefPointer<Menu>& menu, const LuaPlus::LuaObject* scope)
{
    RefPointer<Command> command;
    RefPointer<Command> keyCommand;
    LookupMenuCommand(state, item, "command", command, scope);
    LookupMenuCommand(state, item, "keyCommand", keyCommand, scope);
    u32 key = 0;
    u32 modifiers = 0;
    ParseMenuKeyEquivalent(item, key, modifiers);
    // A shortcut is attached only to an item with a resolved main command. Without a key the
    // keyCommand is dropped, even if its lookup succeeded.
    if (key == 0 || !command)
        menu->AppendItem(new MenuItem(text, command.Get()));
    else
        menu->AppendItem(new MenuItem(text, command.Get(), key, modifiers, keyCommand.Get()));
}

} // namespace

bool CreateMenuFromLayout(LuaPlus::LuaState* state, const XMLDOMNode& menuNode, RefPointer<Menu>& result,
                          const LuaPlus::LuaObject* scope)
{
    result = Make<Menu>();
    if (FillMenuFromLayout(state, menuNode, result, scope))
        return true;
    result = nullptr;
    return false;
}

bool FillMenuFromLayout(LuaPlus::LuaState* state, const XMLDOMNode& node, RefPointer<Menu>& menu,
                        const LuaPlus::LuaObject* scope)
{
    for (const RefPointer<XMLDOMNode>& child : node.GetChildren())
    {
        const String& name = child->GetName();
        if (name == String("MenuItem"))
        {
            String text;
            // Checked before the children, so an item without text becomes a separator even if it
            // has child elements.
            if (!ReadItemText(*child, text))
            {
                menu->AppendItem(new MenuItem());
                continue;
            }
            // Any child element makes the item a sub-menu, and its own command and key attributes
            // are then not read.
            if (child->GetChildren().GetSize() == 0)
            {
                AppendCommandItem(state, *child, text, menu, scope);
                continue;
            }
            RefPointer<Menu> subMenu = Make<Menu>();
            if (!FillMenuFromLayout(state, *child, subMenu, scope))
                return false;
            menu->AppendItem(new MenuItem(text, subMenu.Get()));
        }
        else if (name == String("Access"))
        {
            String script;
            if (!ReadAccessScript(*child, script) || !IsAccessGranted(state, script, scope))
                continue;
            // Passes the same menu on, so a granted group between items A and B puts its entries
            // between them.
            if (!FillMenuFromLayout(state, *child, menu, scope))
                return false;
        }
    }
    return true;
}

// Leaves the result untouched when the attribute is missing or empty or the path leads to no
// command, so callers should pass an empty pointer.
void LookupMenuCommand(LuaPlus::LuaState* state, const XMLDOMNode& item, const char* attributeName,
                       RefPointer<Command>& result, const LuaPlus::LuaObject* scope)
{
    String path;
    if (!item.GetAttribute(String(attributeName), path) || path.IsEmpty())
        return;
    const LuaPlus::LuaObject value = LuaLookup(ScopeOrGlobals(state, scope), path);
    BindableLuaObject* bound = GetBoundObject(value);
    // An adapter yields the native command it wraps; otherwise the bound object must itself be a
    // Command. A null binding fails both casts and changes nothing.
    if (LuaCommandAdapter* adapter = dynamic_cast<LuaCommandAdapter*>(bound))
        result = adapter->GetAdaptee();
    else if (Command* command = dynamic_cast<Command*>(bound))
        result = command;
}

// Modifiers accumulate while a later key replaces an earlier one: "Command,Shift S" gives both
// modifier bits and the key S, and "A B" gives B.
void ParseMenuKeyEquivalent(const XMLDOMNode& item, u32& key, u32& modifiers)
{
    key = 0;
    modifiers = 0;
    String value;
    if (!item.GetAttribute(String("key"), value) || value.IsEmpty())
        return;
    BasicArray<AString> fields;
    // Blank and comma are separators here, so those keys must be written by name, as "Space" and
    // "Comma". An empty field would match no name and be skipped as Undefined.
    SplitAStringAtAny(value.ToUTF8(), AString(" ,"), fields);
    for (const AString& field : fields)
    {
        const Key named = StringToKey::NameToKey(field.GetData());
        switch (named)
        {
        case Key::Undefined:
            break;
        // The name "Command" stands for the menu modifier key.
        case Key::MacCommand:
            modifiers |= KeyModifierCommand;
            break;
        case Key::Shift:
            modifiers |= KeyModifierShift;
            break;
        case Key::Alt:
            modifiers |= KeyModifierOption;
            break;
        // Every named key other than the three modifiers above lands here, including the likes of
        // F5 or Home.
        default:
            key = static_cast<u32>(named);
            break;
        }
    }
}

} // namespace VARO
