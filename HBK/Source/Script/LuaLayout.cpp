/*
 * Builds and configures trees of script objects from XML layout nodes. The script method Layout
 * resolves a name from the layout root and starts a pass in ApplyLayout, whose LoadContext is
 * shared by everything loaded in it. LoadLayout makes one object current, LoadNode applies
 * inherited layouts and then the node itself, and CreateChild finds or makes a child and loads it
 * in the same pass. Post-load code waits until the tree is complete. Other helpers turn attributes
 * into fonts, images and selection masks.
 */
#include "Script/LuaLayout.h"

#include "Base/Color.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/VectorText.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "Platform/Qt/Font.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/TextLocale.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaMethods.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "UI/BitmapMask.h"
#include "UI/BitmapSelectionMask.h"
#include "UI/ControlManager.h"

#include <map>
#include <mutex>
#include <utility>

namespace VARO {

namespace {

// Destroy keeps the Object.Destroy of this moment (the native unbinding).
constexpr const char* kLayoutSource = R"lua(
local ObjectDestroy = Object.Destroy

function Layout:New(parent, name, layout)
    local new_inst = {}
    setmetatable(new_inst, self.classMetatable)
    if parent ~= nil and name ~= nil then
        parent[name] = new_inst
        new_inst.parent = parent
        if parent.destroy == nil then
            parent.destroy = {}
        end
        parent.destroy[name] = new_inst
    end
    new_inst:Create(parent)
    if layout ~= nil then
        new_inst:Layout(layout)
    end
    return new_inst
end

function Layout:NewFromLayout(parent, name, layout)
    return _G[self:FindLayoutClass(layout)]:New(parent, name, layout)
end

function Layout:Destroy()
    ObjectDestroy(self)
    if self.destroy ~= nil then
        for _, child in pairs(self.destroy) do
            child:Destroy()
        end
    end
end

function Layout:Delete()
    self:Destroy()
    local parent = self.parent
    if parent ~= nil and parent.destroy ~= nil then
        for key, child in pairs(parent.destroy) do
            if child == self then
                parent[key] = nil
                parent.destroy[key] = nil
                self.parent = nil
                break
            end
        end
    end
end
)lua";

// Taking a reference changes the node's count, so a const node must lose its const before a
// RefPointer or AddRef can hold it.
XMLDOMNode* Mutable(const XMLDOMNode& node)
{
    return const_cast<XMLDOMNode*>(&node);
}

// Why a layout step was skipped; layout authors read it in a verbose trace.
void TraceSkipped(const String& text)
{
    TraceVerbose(text);
}

void TraceChildNotMade(const XMLDOMNode& childNode, const String& className, const char* reason)
{
    String problem("Layout child ");
    problem += childNode.GetName();
    problem += " of type ";
    problem += className;
    problem += " cannot be created because ";
    problem += reason;
    TraceSkipped(problem);
}

void TraceInheritsItself(const XMLDOMNode& node)
{
    String text("Layout ");
    text += node.GetName();
    text += " inherits itself; the inheritance is skipped.";
    Trace(text);
}

// Pushes exactly one value in either case. An object that does not belong to this state becomes
// nil, so the argument count given to the following call stays right.
void PushOrNil(lua_State* state, const LuaPlus::LuaObject& value)
{
    if (value.GetCState() == state)
        value.Push();
    else
        lua_pushnil(state);
}

// The layout root of the class's C functions lives in a box (upvalue 1)
// that holds one reference and drops it when collected.
int ReleaseLayoutRoot(lua_State* state)
{
    XMLDOMNode** box = static_cast<XMLDOMNode**>(lua_touserdata(state, 1));
    // The pointer is cleared before the release, so a second run on the same box finds null and
    // does nothing.
    if (box != nullptr && *box != nullptr)
        std::exchange(*box, nullptr)->Release();
    return 0;
}

// The reference taken here is given back by the __gc function, so the two must stay paired. The
// LuaObject takes hold of the box before the pop, which keeps it from being collected once it is
// off the stack.
LuaPlus::LuaObject MakeLayoutRootBox(lua_State* state, const XMLDOMNode& root)
{
    XMLDOMNode** box = static_cast<XMLDOMNode**>(lua_newuserdata(state, sizeof(XMLDOMNode*)));
    *box = Mutable(root);
    (*box)->AddRef();
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, ReleaseLayoutRoot);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    LuaPlus::LuaObject boxObject(state, -1);
    lua_pop(state, 1);
    return boxObject;
}

const XMLDOMNode* GetLayoutRoot(lua_State* state)
{
    return LuaLayout::GetLayoutRootUpvalue(state, 1);
}

// The layout that argument 2 names, resolved from the root; null for an
// empty name or one that does not resolve. A name that is no string raises
// the argument error, before anything with a destructor exists.
const XMLDOMNode* ResolveLayoutArgument(lua_State* state, const XMLDOMNode* root, const char* caller)
{
    const String name = LuaCheckString(state, 2);
    if (root == nullptr)
        return nullptr;
    String problem(caller);
    if (name.IsEmpty())
    {
        problem += " failed because no layout name was provided.";
        TraceSkipped(problem);
        return nullptr;
    }
    const XMLDOMNode* node = LuaLayout::FindLayoutNode(name, nullptr, *root);
    if (node == nullptr)
    {
        problem += " failed because layout named '";
        problem += name;
        problem += "' does not exist.";
        TraceSkipped(problem);
    }
    return node;
}

// self:Layout(name): a new load pass of the named layout into self.
int Layout(lua_State* state)
{
    const XMLDOMNode* root = GetLayoutRoot(state);
    const XMLDOMNode* node = ResolveLayoutArgument(state, root, "Layout");
    if (node == nullptr)
        return 0;
    // Only plain pointers are alive here, so the Lua error that this check can raise skips no
    // destructor. The strings of ResolveLayoutArgument are gone by now.
    LuaLayout* layout = LuaCheckBoundObject<LuaLayout>(state, 1);
    const LuaPlus::LuaObject self(state, 1);
    LuaLayout::ApplyLayout(*layout, self, *node, *root);
    return 0;
}

// self:FindLayoutClass(name): the class of the named layout, or nothing.
int FindLayoutClass(lua_State* state)
{
    const XMLDOMNode* root = GetLayoutRoot(state);
    const XMLDOMNode* node = ResolveLayoutArgument(state, root, "FindLayoutClass");
    if (node == nullptr)
        return 0;
    String className;
    if (!LuaLayout::GetNodeClass(*node, *root, className))
    {
        String problem("FindLayoutClass failed because layout named '");
        problem += node->GetName();
        problem += "' does not specify a class.";
        TraceSkipped(problem);
        return 0;
    }
    LuaPushString(state, className);
    return 1;
}

const luaL_Reg layoutFunctions[] = {
    {"Layout", Layout},
    {"FindLayoutClass", FindLayoutClass},
    {nullptr, nullptr},
};

// The entries of a "layout" attribute, trimmed; none when it is absent.
BasicArray<String> InheritedLayouts(const XMLDOMNode& node)
{
    BasicArray<String> entries;
    String attribute;
    if (!node.GetAttribute("layout", attribute) || attribute.IsEmpty())
        return entries;
    // "A, B" splits into "A" and " B", and trimming turns the second into "B"; otherwise the
    // lookup would use a name with a space in front.
    attribute.Split(u',', entries);
    for (String& entry : entries)
        entry.Trim();
    return entries;
}

// The node reached by the pieces of `path` from `position` on, each piece
// the first child element of that name; null when a piece is missing.
const XMLDOMNode* WalkLayoutPath(const XMLDOMNode& from, const String& path, u32 position)
{
    // For "A.B" from position 0 the dot is at 1, so the first piece is "A". The search goes on at
    // 2, where no dot is left, and "B" runs to the end.
    const XMLDOMNode* node = &from;
    for (;;)
    {
        const u32 dot = path.Find(u'.', position);
        const u32 end = dot == String::npos ? path.GetLength() : dot;
        node = node->FindChild(path.SubString(position, end - position));
        if (node == nullptr || dot == String::npos)
            return node;
        position = dot + 1;
    }
}

// GetNodeClass along one chain of inheritance; `inChain` holds the nodes
// that asked already, so that a layout that inherits itself ends.
bool FindNodeClass(const XMLDOMNode& node, const XMLDOMNode& root, String& className,
                   BasicArray<const XMLDOMNode*>& inChain)
{
    String attribute;
    if (node.GetAttribute("class", attribute) && !attribute.IsEmpty())
    {
        className = attribute;
        return true;
    }
    if (inChain.Contains(&node))
    {
        TraceInheritsItself(node);
        return false;
    }
    const BasicArray<String> entries = InheritedLayouts(node);
    // The list holds only the path from the first node to this one, since each call removes its
    // own entry at the end. A layout reached twice over separate branches is therefore searched
    // again and not taken for a loop.
    inChain.Append(&node);
    bool found = false;
    // Entries are tried in the order written, depth first, and the first class found is used. For
    // "A,B" a class that A merely inherits beats B's own.
    for (const String& entry : entries)
    {
        const XMLDOMNode* inherited = LuaLayout::FindLayoutNode(entry, &node, root);
        if (inherited != nullptr && FindNodeClass(*inherited, root, className, inChain))
        {
            found = true;
            break;
        }
    }
    inChain.RemoveLast();
    return found;
}

// Loads the node into the value when it is a table bound to a layout.
void LoadIntoLayoutBinding(const LuaPlus::LuaObject& value, const XMLDOMNode& node,
                           LuaLayout::LoadContext& context)
{
    if (!value.IsTable())
        return;
    if (LuaLayout* layout = dynamic_cast<LuaLayout*>(GetBoundObject(value)))
        LuaLayout::LoadLayout(*layout, value, node, context);
}

constexpr u32 kAssetsFolder = 9;
constexpr u32 kDefaultFontHeight = 18;

// The kinds of user-interface font, in the order of their numbers.
const char* const kTypeFontNames[] = {
    "boldSystemFont", "controlContentFont", "labelFont",  "menuFont",     "menuBarFont",
    "messageFont",    "paletteFont",        "systemFont", "titleBarFont", "toolTipsFont",
};

// A new object of the abstract type from the factory, counted; null when the
// factory makes none or something else.
template <class T> RefPointer<T> MakeFromFactory(ObjectFactory* factory, ObjectFactoryArgs& args)
{
    if (factory == nullptr)
        return RefPointer<T>();
    return factory->template Make<T>(&args);
}

ObjectFactory* FactoryOf(ControlManager* manager)
{
    return manager != nullptr ? manager->GetObjectFactory() : nullptr;
}

RefPointer<Directory> AssetFolder()
{
    return Platform::Get().GetSpecialDirectory(kAssetsFolder, true);
}

// "rgb": three whole numbers, each limited to 255; one that does not parse stays 255.
Color ParseRgb(const String& text)
{
    // For "10,300,40" the channels read 10, 300 and 40, and the limit makes the second 255. One
    // separator character is skipped before the second and the third number, whatever it is.
    u32 channels[3] = {255, 255, 255};
    u32 pos = 0;
    for (u32 index = 0; index < 3; ++index)
    {
        if (index != 0 && pos < text.GetLength())
            ++pos;
        FromString(channels[index], text, pos);
        if (channels[index] > 255)
            channels[index] = 255;
    }
    return Color(static_cast<float>(channels[0]) / 255.0f, static_cast<float>(channels[1]) / 255.0f,
                 static_cast<float>(channels[2]) / 255.0f, 1.0f);
}

// Four numbers: left, top, right, bottom.
bool ParseRectangle(const String& text, Rect& rectangle)
{
    // The numbers are edges, so 10, 20, 30, 40 ends at x 30 and y 40. The result tells the caller
    // that the attribute was there, not that its text was well formed.
    float values[4] = {rectangle.min.x, rectangle.min.y, rectangle.max.x, rectangle.max.y};
    u32 pos = 0;
    FromString(values, text, pos);
    rectangle = Rect(values[0], values[1], values[2], values[3]);
    return true;
}

// Two pairs: the top-left corner and the size.
void ParsePositionAndSize(const String& text, Rect& rectangle)
{
    // Here 10, 20, 30, 40 mean the corner (10, 20) and the size (30, 40), so the rectangle ends at
    // (40, 60).
    Vector2 position = rectangle.min;
    Vector2 size = rectangle.GetSize();
    u32 pos = 0;
    FromString(position, text, pos);
    if (pos < text.GetLength())
        ++pos;
    FromString(size, text, pos);
    rectangle = Rect(position, size);
}

// "subRect", else "subPosSize" (or the mask's names); false when neither is there.
bool ReadRectangleAttributes(const XMLDOMNode& node, const char* rectName, const char* posSizeName,
                             Rect& rectangle)
{
    String value;
    // The form with edges is asked for first, so it wins when both attributes are present. With
    // neither, the rectangle stays untouched.
    if (node.GetAttribute(rectName, value))
        return ParseRectangle(value, rectangle);
    if (node.GetAttribute(posSizeName, value))
    {
        ParsePositionAndSize(value, rectangle);
        return true;
    }
    return false;
}

// Whether the language's folder holds the folder of the image at `path`. Few images have a
// translation, and a path that misses is costly to follow (each folder on the way is read again
// to match the name without regard to case, and archives of the folder's name are looked for),
// so each folder is looked for once; the assets do not change while the program runs.
bool HasLocalisedFolder(Directory* assets, const String& language, const String& path)
{
    // With the language "fr" and the path "ui/icons/a.png" the last slash is at 8 and `relative`
    // becomes "fr/ui/icons". A path without a slash leaves just "fr".
    const u32 slash = path.FindLastOf(UniChar('/'));
    String relative(language);
    if (slash != String::npos)
    {
        relative += "/";
        relative += path.SubString(0, slash);
    }
    Path place;
    place.SetFromElement(assets);
    String key = place.GetString(true);
    key += "|";
    key += relative;
    static std::mutex mutex;
    static std::map<String, bool> known;
    // The lock covers the folder lookup too, so two threads that ask for the same folder cannot
    // both do the costly search.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const bool present = assets->OpenDirectory(relative, false) != nullptr;
    known.emplace(key, present);
    return present;
}

RefPointer<Texture> MakeTexture(ObjectFactory* factory, const Directory* assets, const String& language,
                                const String& path)
{
    Texture::LoadArgs2D args;
    args.path.SetFromElement(assets);
    if (!language.IsEmpty() && !args.path.Append(language))
        return RefPointer<Texture>();
    if (!args.path.Append(path))
        return RefPointer<Texture>();
    return MakeFromFactory<Texture>(factory, args);
}

} // namespace

// True says that the node has a "font" attribute, not that a font was made: an empty or unknown
// name returns true with a null font.
bool LuaLayout::ReadFont(const XMLDOMNode& node, const XMLDOMNode& layouts, RefPointer<Font>& font,
                         ControlManager* manager)
{
    String name;
    if (!node.GetAttribute("font", name))
        return false;
    ParseFontDescription(name, layouts, font, manager);
    return true;
}

// The name picks a child of `layouts`. Without such a child the font becomes null; "fontName"
// makes a system font by name, and "typeFontName" one of the fixed kinds. A description with
// neither leaves the caller's font as it was.
void LuaLayout::ParseFontDescription(const String& name, const XMLDOMNode& layouts, RefPointer<Font>& font,
                                     ControlManager* manager)
{
    const XMLDOMNode* description = name.IsEmpty() ? nullptr : layouts.FindChild(name);
    if (description == nullptr)
    {
        font = nullptr;
        return;
    }
    String value;
    Color color = Color::White();
    if (description->GetAttribute("color", value))
    {
        u32 pos = 0;
        FromString(color, value, pos);
    }
    else if (description->GetAttribute("rgb", value))
    {
        color = ParseRgb(value);
    }
    u32 height = kDefaultFontHeight;
    if (description->GetAttribute("height", value))
        FromString(height, value);

    if (description->GetAttribute("fontName", value))
    {
        Font::SystemFontArgs args;
        args.name = value;
        args.size = height;
        args.color = color;
        if (description->GetAttribute("bold", value))
            FromString(args.bold, value);
        if (description->GetAttribute("italic", value))
            FromString(args.italic, value);
        font = MakeFromFactory<Font>(FactoryOf(manager), args);
        return;
    }
    if (!description->GetAttribute("typeFontName", value))
        return;
    // Cleared before the search, so a kind that is not in the table yields null and not the font
    // held before.
    font = nullptr;
    for (u32 kind = 0; kind < std::size(kTypeFontNames); ++kind)
    {
        // The position in the table is the type number passed on: "labelFont" gives 2. A name
        // inserted in the middle would shift the kinds after it.
        if (value == String(kTypeFontNames[kind]))
        {
            Font::SystemTypeFontArgs args;
            args.type = kind;
            args.size = height;
            args.color = color;
            font = MakeFromFactory<Font>(FactoryOf(manager), args);
            return;
        }
    }
}

RefPointer<Texture> LuaLayout::LoadImage(const String& path, ControlManager* manager)
{
    const RefPointer<Directory> assets = AssetFolder();
    if (path.IsEmpty() || !assets)
        return RefPointer<Texture>();
    ObjectFactory* factory = FactoryOf(manager);
    const String language = TextLocale::Get()->GetLanguage();
    // A folder that exists need not hold this image. When it yields no texture, the plain image
    // below is used.
    if (!language.IsEmpty() && HasLocalisedFolder(assets.Get(), language, path))
    {
        if (RefPointer<Texture> localised = MakeTexture(factory, assets.Get(), language, path))
            return localised;
    }
    return MakeTexture(factory, assets.Get(), String(), path);
}

// imageGiven follows the attribute, even when loading failed. Without a rectangle attribute a
// loaded image supplies its full size and subRectGiven still becomes true; with no image either,
// subRect keeps the caller's value.
void LuaLayout::ReadImage(const XMLDOMNode& node, RefPointer<Texture>& image, Rect& subRect, bool& imageGiven,
                          bool& subRectGiven, ControlManager* manager)
{
    String path;
    imageGiven = node.GetAttribute("image", path);
    image = imageGiven ? LoadImage(path, manager) : RefPointer<Texture>();
    subRectGiven = ReadRectangleAttributes(node, "subRect", "subPosSize", subRect);
    if (!subRectGiven && image)
    {
        subRect = Rect(image->GetSize());
        subRectGiven = true;
    }
}

// False means that the node says nothing about a mask, and the caller's mask is kept. With the
// attribute present the result is true and the mask is replaced, by null when the value is empty
// or the bitmap cannot be loaded.
bool LuaLayout::ReadSelectionMask(const XMLDOMNode& node, RefPointer<BitmapSelectionMask>& mask)
{
    String value;
    if (!node.GetAttribute("selectionMask", value))
        return false;
    mask = nullptr;
    if (value.IsEmpty())
        return true;
    const RefPointer<Directory> assets = AssetFolder();
    if (!assets)
        return true;
    BitmapMask::LoadArgs args{Path()};
    args.path.SetFromElement(assets.Get());
    const bool found = args.path.Append(value);
    const RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    const RefPointer<BitmapMask> bitmap =
        found ? MakeFromFactory<BitmapMask>(factory.Get(), args) : RefPointer<BitmapMask>();
    if (!bitmap)
    {
        String problem("Unable to load selection mask: ");
        problem += args.path.GetString(true);
        Trace(problem);
        return true;
    }

    Rect area;
    if (!ReadRectangleAttributes(node, "maskRect", "maskPosSize", area))
        area = Rect(Vector2(bitmap->GetWidth(), bitmap->GetHeight()));
    Vector2 keyPoint;
    bool matchKey = true;
    if (node.GetAttribute("maskSample", value))
    {
        u32 pos = 0;
        FromString(keyPoint, value, pos);
        if (pos < value.GetLength())
            ++pos;
        FromString(matchKey, value, pos);
    }
    const RefPointer<BitmapSelectionMask> made = Make<BitmapSelectionMask>();
    made->SetBitmap(bitmap.Get(), &area);
    made->SetKeyPoint(keyPoint, matchKey);
    mask = made;
    return true;
}

LuaLayout::LoadContext::LoadContext(LuaPlus::LuaState* luaState, const XMLDOMNode& root)
    : state(luaState), layoutRoot(Mutable(root))
{
    // One table serves the whole pass. Each piece of layout code receives it as onLoadContext, so
    // code can leave values there for code that runs later in the same pass.
    onLoadContext.AssignNewTable(state);
}

LuaPlus::LuaObject LuaLayout::MakeLayoutRootUpvalue(lua_State* state, const XMLDOMNode& layoutRoot)
{
    return MakeLayoutRootBox(state, layoutRoot);
}

const XMLDOMNode* LuaLayout::GetLayoutRootUpvalue(lua_State* state, int index)
{
    XMLDOMNode** box = static_cast<XMLDOMNode**>(lua_touserdata(state, lua_upvalueindex(index)));
    return box != nullptr ? *box : nullptr;
}

// The class must exist before the script runs, because the script adds its functions to the global
// Layout and reads Object.Destroy at once. The root box goes along as the upvalue that
// GetLayoutRoot reads.
void LuaLayout::RegisterLuaClass(LuaPlus::LuaState* state, const XMLDOMNode& layoutRoot)
{
    const LuaPlus::LuaObject rootBox = MakeLayoutRootBox(state->GetCState(), layoutRoot);
    VARO::RegisterLuaClass(state, "Layout", "Object", layoutFunctions, &rootBox, 1);
    const int top = state->GetTop();
    LuaDoString(state, kLayoutSource);
    state->SetTop(top);
}

void LuaLayout::ApplyLayout(LuaLayout& layout, const LuaPlus::LuaObject& self, const XMLDOMNode& node,
                            const XMLDOMNode& root)
{
    if (self.GetState() == nullptr)
        return;
    // Layout code that runs during the pass may change the tree, so the node is held until the
    // pass ends.
    const RefPointer<XMLDOMNode> keepNode(Mutable(node));
    LoadContext context(self.GetState(), root);
    LoadLayout(layout, self, node, context);
    // Post-load code runs once the whole tree of the pass exists.
    for (u32 index = 0; index < context.postLoads.GetSize(); ++index)
    {
        const LoadContext::PostLoadEntry entry = context.postLoads[index];
        // LoadLayout has put currentObject back to its empty start value, so it is set for each
        // entry to give the code its self.
        context.currentObject = entry.object;
        RunLayoutCode(entry.node->GetText(), context);
    }
}

// Loads one object inside a running pass. Children come through here while their parent is still
// loading, so the first-load flag, object and layout are swapped in and put back afterwards;
// otherwise the rest of the parent's load would act on the child.
void LuaLayout::LoadLayout(LuaLayout& layout, const LuaPlus::LuaObject& object, const XMLDOMNode& node,
                           LoadContext& context)
{
    // Layout code may destroy the object while it loads.
    const RefPointer<LuaLayout> keepAlive(&layout);
    bool firstLoad = false;
    // A first load lasts for the whole pass, not for one call. When an inherited layout and the
    // node itself both name a child, it can be loaded twice: the second time notYetLoaded is
    // already false, but firstLoaded contains the child, so code for the first load runs from both
    // nodes.
    if (layout.notYetLoaded)
    {
        layout.notYetLoaded = false;
        context.firstLoaded.Append(keepAlive);
        firstLoad = true;
    }
    else
    {
        firstLoad = context.firstLoaded.Contains(keepAlive);
    }

    const bool savedFirstLoad = std::exchange(context.firstLoad, firstLoad);
    LuaPlus::LuaObject savedObject = std::exchange(context.currentObject, object);
    LuaLayout* savedLayout = std::exchange(context.currentLayout, &layout);
    LoadNode(node, context);
    context.firstLoad = savedFirstLoad;
    context.currentObject = std::move(savedObject);
    context.currentLayout = savedLayout;
}

void LuaLayout::LoadNode(const XMLDOMNode& node, LoadContext& context)
{
    // The list is shared by the pass and holds the nodes being loaded now, so it also stops a
    // child that inherits the layout it is being made from. A node may load again once it has
    // finished.
    if (context.nodesInLoad.Contains(&node))
    {
        TraceInheritsItself(node);
        return;
    }
    const RefPointer<XMLDOMNode> keepNode(Mutable(node));
    context.nodesInLoad.Append(&node);

    String scopeName;
    const bool declaresScope = node.GetAttribute("scope", scopeName) && !scopeName.IsEmpty();
    // The scope stays in the list until this node is done, so children loaded meanwhile get a
    // field of that name that refers to the current object.
    if (declaresScope)
        context.scopes.Append({scopeName.ToUTF8(), context.currentObject});
    // Oldest first, so that an inner scope of the same name wins.
    for (const LoadContext::ScopeEntry& scope : context.scopes)
        context.currentObject.SetObject(scope.name.GetData(), scope.object);

    // Inherited layouts go first, in the order written, so the node's own Load comes last and can
    // override what they set.
    for (const String& entry : InheritedLayouts(node))
    {
        const XMLDOMNode* inherited = FindLayoutNode(entry, &node, context.GetLayoutRoot());
        if (inherited == nullptr)
        {
            String problem("Trying to use non-existing inherited layout: ");
            problem += entry;
            TraceSkipped(problem);
            continue;
        }
        LoadNode(*inherited, context);
    }

    if (context.currentLayout != nullptr)
        context.currentLayout->Load(node, context);

    if (declaresScope)
        context.scopes.RemoveLast();
    // Recorded after the inherited layouts and after Load, so post-load code of inherited nodes,
    // and of children made there, runs before this node's.
    if (context.firstLoad)
    {
        if (XMLDOMNode* postLoad = node.FindChild("OnPostLoad"))
            context.postLoads.Append({context.currentObject, postLoad});
    }
    context.nodesInLoad.RemoveLast();
}

void LuaLayout::CreateChildren(const String& container, const XMLDOMNode& node, LoadContext& context)
{
    const XMLDOMNode* containerNode = node.FindChild(container);
    if (containerNode == nullptr)
        return;
    // A copy: layout code may change the tree while the children are made.
    const BasicArray<RefPointer<XMLDOMNode>> children = containerNode->GetChildren();
    for (const RefPointer<XMLDOMNode>& child : children)
        CreateChild(*child, context);
}

// Finds or makes the child named after the node in the current object. When the class, its New
// function or the result is unusable, it leaves a trace and returns an empty object, and
// CreateChildren goes on with the next child.
LuaPlus::LuaObject LuaLayout::CreateChild(const XMLDOMNode& childNode, LoadContext& context)
{
    const RefPointer<XMLDOMNode> keepNode(Mutable(childNode));
    const LuaPlus::LuaObject parent = context.currentObject;
    const AString childName = childNode.GetName().ToUTF8();
    // A raw read sees only the parent's own fields, so a class method of the same name is not
    // mistaken for a child.
    const LuaPlus::LuaObject existing = parent.RawGetByName(childName.GetData());
    if (!existing.IsNil())
    {
        LoadIntoLayoutBinding(existing, childNode, context);
        return existing;
    }

    String className;
    if (!GetNodeClass(childNode, context.GetLayoutRoot(), className))
    {
        String problem("Layout child ");
        problem += childNode.GetName();
        problem += " not have a class specified on first layout.";
        TraceSkipped(problem);
        return LuaPlus::LuaObject();
    }
    const LuaPlus::LuaObject classTable = context.state->GetGlobal(className.ToUTF8().GetData());
    if (!classTable.IsTable())
    {
        TraceChildNotMade(childNode, className, "the class does not exist.");
        return LuaPlus::LuaObject();
    }
    const LuaPlus::LuaObject newFunction = classTable.GetByName("New");
    if (!newFunction.IsFunction())
    {
        TraceChildNotMade(childNode, className, "the class does not have a New() function.");
        return LuaPlus::LuaObject();
    }

    lua_State* state = context.state->GetCState();
    // The stack is laid out as for classTable:New(parent, childName): the function, then self and
    // two arguments, three values for the call. No layout is passed, so Layout:New starts no pass
    // of its own and the load below joins the current one.
    newFunction.Push();
    classTable.Push();
    PushOrNil(state, parent);
    lua_pushlstring(state, childName.GetData(), childName.GetLength());
    LuaPlus::LuaObject child;
    if (LuaPCall(state, 3, 1))
    {
        child = LuaPlus::LuaObject(state, -1);
        lua_pop(state, 1);
    }
    // Also reached when New raised an error, since `child` then stays empty.
    if (!child.IsTable())
    {
        TraceChildNotMade(childNode, className, "the class New() function returned garbage.");
        return LuaPlus::LuaObject();
    }
    LoadIntoLayoutBinding(child, childNode, context);
    return child;
}

bool LuaLayout::GetNodeClass(const XMLDOMNode& node, const XMLDOMNode& root, String& className)
{
    BasicArray<const XMLDOMNode*> inChain;
    return FindNodeClass(node, root, className, inChain);
}

// "Panel.Ok" is looked up first below the referring node and then below the root. A leading dot,
// as in ".Panel.Ok", skips one character and starts at the root, so no second search follows.
const XMLDOMNode* LuaLayout::FindLayoutNode(const String& path, const XMLDOMNode* start,
                                            const XMLDOMNode& root)
{
    if (path.IsEmpty())
        return nullptr;
    u32 position = 0;
    if (path.GetAt(0) == u'.')
    {
        position = 1;
        start = &root;
    }
    else if (start == nullptr)
    {
        start = &root;
    }
    const XMLDOMNode* found = WalkLayoutPath(*start, path, position);
    // Not below the referring element: a top-level layout.
    if (found == nullptr && start != &root)
        found = WalkLayoutPath(root, path, position);
    return found;
}

void LuaLayout::RunLayoutCode(const String& code, LoadContext& context)
{
    lua_State* state = context.state->GetCState();
    AString source("local self, onLoadContext = ...\n");
    source.Append(code.ToUTF8());
    if (!LuaLoadBuffer(state, source.GetData(), source.GetLength(), source.GetData()))
        return;
    PushOrNil(state, context.currentObject);
    context.onLoadContext.Push();
    LuaPCall(state, 2, 0);
}

// Turns the text of the element named like the event into a method of the current object's table.
// Without such an element the result is false and the table stays as it was.
bool LuaLayout::DefineEventHandler(const XMLDOMNode& node, const char* event, const char* argumentList,
                                   LoadContext& context)
{
    const XMLDOMNode* handler = node.FindChild(event);
    if (handler == nullptr)
        return false;
    LuaPlus::LuaObject table = context.currentObject;
    return DefineLuaMethodFromString(table, event, argumentList, handler->GetText());
}

// OnLoad runs only during an object's first load, for each node loaded into it, inherited nodes
// before the ones that inherit them. A later Layout call on the same object does not run it again.
void LuaLayout::Load(const XMLDOMNode& node, LoadContext& context)
{
    if (!context.IsFirstLoad())
        return;
    if (const XMLDOMNode* onLoad = node.FindChild("OnLoad"))
        RunLayoutCode(onLoad->GetText(), context);
}

} // namespace VARO
