// The libFuzzer entry of a fuzz executable, which links exactly one target.

#include "Support/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VARO::Fuzz::InitializeProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<VARO::Fuzz::Target>& targets = VARO::Fuzz::GetTargets();
    VARO::Fuzz::Check(targets.size() == 1, "a fuzz executable links one target");
    targets.front().function(data, size);
    return 0;
}
