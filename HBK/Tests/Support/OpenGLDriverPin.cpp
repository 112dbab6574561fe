// Linked into every test program: keeps the OpenGL driver mapped until the process exits.
//
// Mesa loads its driver ("…_dri.so") with the first context or display connection and unloads
// it when the last one closes, which in a test program happens before the leak check at exit.
// The driver keeps a few allocations until then; once its code is unmapped the leak report
// names an "<unknown module>" that no suppression by library name can match, and a clean run
// fails. Every close of a driver therefore pins it first (one more reference, never dropped),
// so the suppressions keep matching and a leak of ours is still reported.
#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace {

using DlcloseFunction = int (*)(void*);

const char* LoadedObjectName(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return nullptr;
    return map->l_name;
}

bool IsOpenGLDriverName(std::string_view name)
{
    return name.ends_with("_dri.so") || name.find("/dri/") != std::string_view::npos;
}

void PinOpenGLDriver(void* handle)
{
    const char* name = LoadedObjectName(handle);
    if (name != nullptr && IsOpenGLDriverName(name))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

DlcloseFunction SystemDlclose()
{
    static const auto next = reinterpret_cast<DlcloseFunction>(dlsym(RTLD_NEXT, "dlclose"));
    return next;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle) noexcept
{
    PinOpenGLDriver(handle);
    return SystemDlclose()(handle);
}
