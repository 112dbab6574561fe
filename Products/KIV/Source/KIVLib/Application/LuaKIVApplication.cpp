/*
 * Exposes the application object to Lua through a table of free functions. Each function first
 * takes the native application from argument 1, then checks its other arguments, and only then
 * acts. Text that a script passes in is converted to the program's own String, and results go back
 * on the Lua stack, with the return value telling Lua how many there are. Imports go through a
 * path check that confines them to the asset folder.
 */
#include "KIVLib/Application/LuaKIVApplication.h"

#include "Base/Platform.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Resources/LocalizedString.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommand.h"
#include "Script/LuaControl.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kScriptAssetFolder = 9;

KIVApplication* CheckApplication(lua_State* state)
{
    return LuaCheckAdaptee<LuaKIVApplication>(state, 1);
}

// The cast gives null for a control that is not a building view, so the type is tested at run time
// rather than assumed.
BrickConnectSceneControl* CheckBuildingView(lua_State* state, int index)
{
    return LuaCheckBoundNative<BrickConnectSceneControl, LuaControl>(state, index, [](LuaControl& binding) {
        return dynamic_cast<BrickConnectSceneControl*>(binding.GetControl());
    });
}

// A file named relative to the asset folder that stays inside it: no absolute path and no
// step up.
bool AssetPath(const String& file, Path& path)
{
    // The emptiness test comes first, because an empty name has no first character to look at.
    // Both kinds of slash are refused at the start.
    if (file.IsEmpty() || file.GetAt(0) == u'/' || file.GetAt(0) == u'\\')
        return false;
    BasicArray<String> components;
    Directory::SplitPath(file, components);
    for (const String& component : components)
    {
        // Components are compared whole, so a name such as "a..b" passes while ".." is refused.
        if (component == String(".."))
            return false;
    }
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kScriptAssetFolder, true);
    if (!assets)
        return false;
    // The path starts at the asset folder itself and the checked components are appended to it, so
    // the script's text is not used as a path on its own.
    path.SetFromElement(assets.Get());
    return path.Append(components);
}

int SetBrand(lua_State* state)
{
    KIVApplication* application = CheckApplication(state);
    // Raises the argument error while no String exists yet: a Lua error may leave by longjmp,
    // which skips destructors.
    luaL_checkstring(state, 2);
    const String word = LuaToString(state, 2);
    KIVBrands brand = KIVBrand;
    u32 position = 0;
    // A word that names no brand is ignored without an error, and the application keeps the brand
    // it has.
    if (FromString(brand, word, position))
        application->SetBrand(brand);
    return 0;
}

int GetBrand(lua_State* state)
{
    const KIVApplication* application = CheckApplication(state);
    String name;
    ToString(application->GetBrand(), name);
    LuaPushString(state, name);
    return 1;
}

int SetEditCommand(lua_State* state)
{
    KIVApplication* application = CheckApplication(state);
    application->SetEditCommand(LuaCommand::GetCommand(state, 2));
    return 0;
}

// The script gets no result, whether the path was refused, the import failed or the model was
// loaded.
int Import(lua_State* state)
{
    KIVApplication* application = CheckApplication(state);
    luaL_checkstring(state, 2);
    BrickConnectSceneControl* view = CheckBuildingView(state, 3);
    // Argument errors are raised by now: objects with destructors are safe from here on.
    const String file = LuaToString(state, 2);
    Path path;
    // Scripts read only what the program ships with.
    if (AssetPath(file, path))
        static_cast<void>(application->ImportModelFromPath(path, view));
    return 0;
}

int GetName(lua_State* state)
{
    const KIVApplication* application = CheckApplication(state);
    LuaPushString(state, application->GetName());
    return 1;
}

// An alert with the message, the title when given, and one button, "OK"; the scripts' about box.
int ShowAlert(lua_State* state)
{
    KIVApplication* application = CheckApplication(state);
    luaL_checkstring(state, 2);
    // A missing title and nil count the same. Anything else must pass as a string, which for
    // luaL_checkstring includes numbers.
    const bool titled = !lua_isnoneornil(state, 3);
    if (titled)
        luaL_checkstring(state, 3);
    // Argument errors are raised by now: objects with destructors are safe from here on.
    const String message = LuaToString(state, 2);
    const String title = titled ? LuaToString(state, 3) : String();
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    // The title's address is passed even when the script gave none; it then points to an empty
    // string, not null.
    application->MessageBox(0, message, &title, &ok, &none, &none);
    return 0;
}

int ShowPreferences(lua_State* state)
{
    CheckApplication(state)->ShowPreferences();
    return 0;
}

// Lua reads the array up to the pair of nulls, so new methods go above it.
const luaL_Reg applicationMethods[] = {
    {"SetBrand", SetBrand},
    {"GetBrand", GetBrand},
    {"SetEditCommand", SetEditCommand},
    {"Import", Import},
    {"GetName", GetName},
    {"ShowAlert", ShowAlert},
    {"ShowPreferences", ShowPreferences},
    {nullptr, nullptr},
};

} // namespace

LuaKIVApplication::LuaKIVApplication(KIVApplication* application)
    : AdapterBindableLuaObject<KIVApplication>(application)
{
}

void LuaKIVApplication::RegisterLuaClass(LuaPlus::LuaState* state)
{
    // The VARO:: prefix is needed: inside this member the bare name would find the member itself,
    // not the namespace function.
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "KIVApplication", "Object", applicationMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaKIVApplication::GetLuaObject(LuaPlus::LuaState* state, KIVApplication* application)
{
    // The class name must stay the same as the one registered above.
    return GetAdapterLuaObject<LuaKIVApplication>(state, "KIVApplication", application);
}

} // namespace VARO
