#pragma once

#include "Base/TimeSampler.h"

namespace VARO {

// Times one call from here to the end of the scope.
class TimeSamplerScope
{
public:
    explicit TimeSamplerScope(TimeSampler& timer) : sampler(timer) { sampler.Start(); }
    ~TimeSamplerScope() { sampler.Stop(); }
    TimeSamplerScope(const TimeSamplerScope&) = delete;
    TimeSamplerScope& operator=(const TimeSamplerScope&) = delete;

private:
    TimeSampler& sampler;
};

} // namespace VARO
