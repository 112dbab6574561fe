#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VARO {
namespace Fuzz {

// One input of a fuzz target: the whole of what the fuzzer or the replay hands over.
using TargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct Target
{
    std::string name;
    TargetFunction function;
};

// Enters a target in the process-wide list when its source is linked in.
class TargetRegistration
{
public:
    TargetRegistration(const char* name, TargetFunction function);
};

const std::vector<Target>& GetTargets();

// A property every input must keep (a round trip that loses nothing). The
// fuzzer counts an abort as a finding, so a broken property stops here, unless
// its reason is listed in KIVMAKER_FUZZ_IGNORE (";"-separated).
void Check(bool condition, const char* reason);

// Quiets the program's trace and registers the storage factories and codecs
// the readers need; once per process.
void InitializeProgram();

} // namespace Fuzz
} // namespace VARO

// Defines the entry point of the target `Name` (also its executable and its
// corpus folder): void Name(const std::uint8_t* data, std::size_t size).
#define KIVMAKER_FUZZ_TARGET(Name)                                                                           \
    static void Name(const std::uint8_t* data, std::size_t size);                                            \
    static const ::VARO::Fuzz::TargetRegistration Name##Registration(#Name, Name);                           \
    static void Name(const std::uint8_t* data, std::size_t size)
