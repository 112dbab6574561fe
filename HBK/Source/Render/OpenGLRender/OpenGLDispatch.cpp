#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <string>

namespace VARO {

namespace {

template <class Entry>
void Resolve(Entry& entry, const OpenGLProcAddressFunction& getProcAddress, const char* name)
{
    entry = reinterpret_cast<Entry>(getProcAddress(name));
}

template <class Entry>
void ResolveWithSuffix(Entry& entry, const OpenGLProcAddressFunction& getProcAddress, const char* name)
{
    Resolve(entry, getProcAddress, name);
    if (entry == nullptr)
        Resolve(entry, getProcAddress, (std::string(name) + "ARB").c_str());
}

} // namespace

bool LoadOpenGLDispatch(OpenGLDispatch& dispatch, const OpenGLProcAddressFunction& getProcAddress)
{
    dispatch = OpenGLDispatch();
    if (!getProcAddress)
        return false;
    bool complete = true;
#define VARO_OPENGL_LOAD_REQUIRED(Result, Name, Parameters, Arguments) \
    Resolve(dispatch.Name, getProcAddress, "gl" #Name); \
    complete = complete && dispatch.Name != nullptr;
    VARO_OPENGL_REQUIRED_ENTRY_POINTS(VARO_OPENGL_LOAD_REQUIRED)
#undef VARO_OPENGL_LOAD_REQUIRED
#define VARO_OPENGL_LOAD_EXTENSION(Result, Name, Parameters, Arguments) \
    ResolveWithSuffix(dispatch.Name, getProcAddress, "gl" #Name);
    VARO_OPENGL_EXTENSION_ENTRY_POINTS(VARO_OPENGL_LOAD_EXTENSION)
#undef VARO_OPENGL_LOAD_EXTENSION
    return complete;
}

} // namespace VARO
