#include "Support/FuzzTarget.h"

#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/TraceHook.h"
#include "Storage/RegisterStorageFactories.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

// KIVMAKER_FUZZ_IGNORE lists reasons (separated by ";") of checks that only
// report, so a fuzzing run can look past a fault that is known and open.
bool IsIgnored(const char* reason)
{
    static const std::string ignored = [] {
        const char* list = std::getenv("KIVMAKER_FUZZ_IGNORE");
        return std::string(";") + (list != nullptr ? list : "") + ";";
    }();
    return ignored.find(std::string(";") + reason + ";") != std::string::npos;
}

void Check(bool condition, const char* reason)
{
    if (condition || IsIgnored(reason))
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
