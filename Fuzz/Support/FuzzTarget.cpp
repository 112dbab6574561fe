#include "Support/FuzzTarget.h"

#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/TraceHook.h"
#include "Storage/RegisterStorageFactories.h"

#include <cstdio>
#include <cstdlib>

namespace VARO {
namespace Fuzz {

namespace {

std::vector<Target>& Targets()
{
    static std::vector<Target> targets;
    return targets;
}

} // namespace

TargetRegistration::TargetRegistration(const char* name, TargetFunction function)
{
    Targets().push_back(Target{name, function});
}

const std::vector<Target>& GetTargets()
{
    return Targets();
}

void Check(bool condition, const char* reason)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", reason);
    std::abort();
}

void InitializeProgram()
{
    static const bool initialized = [] {
        SetTraceFlags(0);
        const bool storage = RegisterStorageFactories();
        const bool codecs = RegisterBMPBitmapCodec();
        return storage && codecs;
    }();
    Check(initialized, "the storage factories and codecs register");
}

} // namespace Fuzz
} // namespace VARO
