/*
 * Fills a table of OpenGL function pointers by name and leaves no entry null. The macro lists of
 * the header are expanded several times: once to define a throwing function for each entry point,
 * once to plug those into null entries, and once per list to look addresses up. Loading clears the
 * table, resolves the required and then the extension entries, and fills the gaps last, because
 * after that step a missing entry can no longer be told from a real one by a null test.
 */
#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <stdexcept>
#include <string>

namespace VARO {

namespace {

// Being marked noreturn lets the throwing entry points that have a result, such as the one for
// GetError, end without a return statement.
[[noreturn]] void ThrowMissing(const char* name)
{
    // The message carries the full OpenGL name, for example "glBindBuffer", since the macro below
    // puts "gl" in front of the row's name.
    throw std::runtime_error(std::string("the OpenGL context has no entry point ") + name);
}

// Defines one function per row with exactly the signature and calling convention of the table's
// field, so that its address can be assigned without a cast.
#define VARO_OPENGL_MISSING_ENTRY(Result, Name, Parameters, Arguments) \
    Result GLAPIENTRY Missing##Name Parameters \
    { \
        ThrowMissing("gl" #Name); \
    }
// The parameters of the throwing entry points are unused by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_MISSING_ENTRY)
#pragma GCC diagnostic pop
#undef VARO_OPENGL_MISSING_ENTRY

void FillMissingEntries(OpenGLDispatch& dispatch)
{
// Only null entries are touched, so addresses that were found survive.
#define VARO_OPENGL_FILL_MISSING(Result, Name, Parameters, Arguments) \
    if (dispatch.Name == nullptr) \
        dispatch.Name = &Missing##Name;
    VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_FILL_MISSING)
#undef VARO_OPENGL_FILL_MISSING
}

// The entry's type is deduced from the table field, which gives the cast the right signature. A
// null address stays a null pointer.
template <class Entry>
void Resolve(Entry& entry, const OpenGLProcAddressFunction& getProcAddress, const char* name)
{
    entry = reinterpret_cast<Entry>(getProcAddress(name));
}

// Stops at the first name that is found. For ActiveTexture the order is glActiveTexture,
// glActiveTextureARB, glActiveTextureEXT. Each joined string is a temporary that lives until its
// lookup has returned, so the lookup must not keep the pointer.
template <class Entry>
void ResolveWithSuffix(Entry& entry, const OpenGLProcAddressFunction& getProcAddress, const char* name)
{
    Resolve(entry, getProcAddress, name);
    if (entry == nullptr)
        Resolve(entry, getProcAddress, (std::string(name) + "ARB").c_str());
    if (entry == nullptr)
        Resolve(entry, getProcAddress, (std::string(name) + "EXT").c_str());
}

} // namespace

bool LoadOpenGLDispatch(OpenGLDispatch& dispatch, const OpenGLProcAddressFunction& getProcAddress)
{
    // Drops whatever an earlier load left, so an entry the new context lacks cannot keep an old
    // address.
    dispatch = OpenGLDispatch();
    // Calling an empty std::function would throw, so a missing lookup is answered here with a
    // table of throwing entries.
    if (!getProcAddress)
    {
        FillMissingEntries(dispatch);
        return false;
    }
    bool complete = true;
// The lookup is a statement of its own, outside the && below, so the remaining entries are still
// resolved after one is missing.
#define VARO_OPENGL_LOAD_REQUIRED(Result, Name, Parameters, Arguments) \
    Resolve(dispatch.Name, getProcAddress, "gl" #Name); \
    complete = complete && dispatch.Name != nullptr;
    VARO_OPENGL_REQUIRED_ENTRY_POINTS(VARO_OPENGL_LOAD_REQUIRED)
#undef VARO_OPENGL_LOAD_REQUIRED
#define VARO_OPENGL_LOAD_EXTENSION(Result, Name, Parameters, Arguments) \
    ResolveWithSuffix(dispatch.Name, getProcAddress, "gl" #Name);
    VARO_OPENGL_EXTENSION_ENTRY_POINTS(VARO_OPENGL_LOAD_EXTENSION)
#undef VARO_OPENGL_LOAD_EXTENSION
    FillMissingEntries(dispatch);
    return complete;
}

OpenGLDispatch MakeMissingOpenGLDispatch()
{
    // The fields start as null, so the fill replaces all of them.
    OpenGLDispatch dispatch;
    FillMissingEntries(dispatch);
    return dispatch;
}

} // namespace VARO
