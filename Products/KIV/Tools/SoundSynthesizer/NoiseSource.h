#pragma once

#include <cstdint>

// White noise from a fixed seed: the same seed gives the same samples on every
// machine and run (a SplitMix64 sequence, which the standard library's
// distributions would not promise).
class NoiseSource
{
public:
    explicit NoiseSource(std::uint64_t seed) : state(seed) {}

    // A sample in [-1, 1).
    double Next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits fill a double's mantissa exactly.
        return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state;
};
