#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Resources/XMLDOMNode.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaObject.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class BitmapSelectionMask;
class ControlManager;
class Font;
class Texture;
struct Rect;

// Base of every binding that can be built from a layout: an element of an
// XML layout file that names the object's Lua class ("class"), the layouts it
// inherits ("layout", applied first, left to right), a "scope" name that
// objects loaded below it see, its "OnLoad" and "OnPostLoad" code and its
// child objects. Layout paths are element names joined by "."; a leading "."
// starts at the layout root.
//
// Structural faults of a layout (a missing class, an unknown inherited
// layout) skip the step without an error; errors of layout code are reported
// through _ERRORREPORTER and the load goes on.
class LuaLayout : public BindableLuaObject
{
public:
    // The state of one load pass.
    class LoadContext
    {
    public:
        LoadContext(LuaPlus::LuaState* state, const XMLDOMNode& layoutRoot);
        LoadContext(const LoadContext&) = delete;
        LoadContext& operator=(const LoadContext&) = delete;

        LuaPlus::LuaState* GetLuaState() const { return state; }
        const XMLDOMNode& GetLayoutRoot() const { return *layoutRoot; }
        const LuaPlus::LuaObject& GetCurrentObject() const { return currentObject; }
        LuaLayout* GetCurrentLayout() const { return currentLayout; }
        // Whether the current object is loaded for the first time in this pass:
        // only then do OnLoad and OnPostLoad run.
        bool IsFirstLoad() const { return firstLoad; }
        // The table that all OnLoad and OnPostLoad code of the pass shares.
        const LuaPlus::LuaObject& GetOnLoadContext() const { return onLoadContext; }

    private:
        friend class LuaLayout;

        struct ScopeEntry
        {
            AString name;
            LuaPlus::LuaObject object;
        };
        struct PostLoadEntry
        {
            LuaPlus::LuaObject object;
            RefPointer<XMLDOMNode> node;
        };

        LuaPlus::LuaState* state;
        RefPointer<XMLDOMNode> layoutRoot;
        LuaPlus::LuaObject currentObject;
        LuaPlus::LuaObject onLoadContext;
        LuaLayout* currentLayout = nullptr;
        bool firstLoad = false;
        BasicArray<RefPointer<LuaLayout>> firstLoaded;
        BasicArray<ScopeEntry> scopes;
        BasicArray<PostLoadEntry> postLoads;
        // The nodes whose loading is under way, outermost first: a layout
        // that inherits itself would otherwise never end.
        BasicArray<const XMLDOMNode*> nodesInLoad;
    };

    // The class "Layout" (base "Object") with the C methods Layout and
    // FindLayoutClass, which resolve paths below `layoutRoot`, and the script
    // methods New, NewFromLayout, Destroy and Delete. The class keeps the
    // root alive.
    static void RegisterLuaClass(LuaPlus::LuaState* state, const XMLDOMNode& layoutRoot);
    // An upvalue that keeps a layout root alive for C functions, and the
    // root that upvalue `index` of the running C function holds.
    static LuaPlus::LuaObject MakeLayoutRootUpvalue(lua_State* state, const XMLDOMNode& layoutRoot);
    static const XMLDOMNode* GetLayoutRootUpvalue(lua_State* state, int index);

    // One load pass of `node` into `self`, then the recorded OnPostLoad code.
    static void ApplyLayout(LuaLayout& layout, const LuaPlus::LuaObject& self, const XMLDOMNode& node,
                            const XMLDOMNode& root);
    // Loads one node into one object within a pass.
    static void LoadLayout(LuaLayout& layout, const LuaPlus::LuaObject& object, const XMLDOMNode& node,
                           LoadContext& context);
    // Scope, inherited layouts, Load and OnPostLoad of one node, into the
    // current object.
    static void LoadNode(const XMLDOMNode& node, LoadContext& context);
    // CreateChild for every child element of the node's first child element
    // named `container` ("Children", "Augmentations").
    static void CreateChildren(const String& container, const XMLDOMNode& node, LoadContext& context);
    // The object of one child element: an existing field of the child's name
    // is loaded into (when it is a layout binding), else a new object of the
    // child's class is made through its New. Nil when the child is skipped.
    static LuaPlus::LuaObject CreateChild(const XMLDOMNode& childNode, LoadContext& context);
    // The node's "class", else the first class found through its inherited
    // layouts. False when there is none.
    static bool GetNodeClass(const XMLDOMNode& node, const XMLDOMNode& root, String& className);
    // Resolves a layout path from `start` (the root when null); a path that
    // is not found below `start` is tried once more from the root.
    static const XMLDOMNode* FindLayoutNode(const String& path, const XMLDOMNode* start,
                                            const XMLDOMNode& root);
    // Runs code with the current object and the pass's onLoadContext as
    // `self` and `onLoadContext`.
    static void RunLayoutCode(const String& code, LoadContext& context);
    // Defines the method `event` of the current object from the node's child
    // element of that name; false when there is none or it does not compile.
    static bool DefineEventHandler(const XMLDOMNode& node, const char* event, const char* argumentList,
                                   LoadContext& context);

    // Descriptions of a control's look. Fonts and textures are made by the
    // manager's object factory, masks by the process-wide one; paths are
    // relative to the asset folder.

    // The font named by the node's "font"; false, `font` untouched, without it.
    static bool ReadFont(const XMLDOMNode& node, const XMLDOMNode& layouts, RefPointer<Font>& font,
                         ControlManager* manager);
    // The font of the top-level layout `name` ("color" or "rgb", "height",
    // "fontName" with "bold" and "italic", or "typeFontName"). An unknown
    // name or kind clears `font`; a layout naming no font leaves it.
    static void ParseFontDescription(const String& name, const XMLDOMNode& layouts, RefPointer<Font>& font,
                                     ControlManager* manager);
    // The texture of an asset path, tried below the current language's
    // folder first; null when neither gives one.
    static RefPointer<Texture> LoadImage(const String& path, ControlManager* manager);
    // "image", then "subRect" or "subPosSize"; without either, the whole
    // texture. `imageGiven` tells whether "image" exists, `subRectGiven`
    // whether `subRect` was set.
    static void ReadImage(const XMLDOMNode& node, RefPointer<Texture>& image, Rect& subRect, bool& imageGiven,
                          bool& subRectGiven, ControlManager* manager);
    // "selectionMask" with "maskRect" or "maskPosSize" and "maskSample";
    // false, `mask` untouched, without "selectionMask". An empty value or a
    // bitmap that cannot be had leaves no mask.
    static bool ReadSelectionMask(const XMLDOMNode& node, RefPointer<BitmapSelectionMask>& mask);

    // Reads one layout node into the object. The base runs the node's OnLoad
    // code on a first load; bindings call it where OnLoad is to run.
    virtual void Load(const XMLDOMNode& node, LoadContext& context);

    bool IsNotYetLoaded() const { return notYetLoaded; }

private:
    bool notYetLoaded = true;
};

} // namespace VARO
