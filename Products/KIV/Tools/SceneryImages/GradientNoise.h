#pragma once

#include <cstdint>

// Smooth seeded noise in three dimensions, the same numbers on every run: the lattice's
// gradients come from an integer hash of the cell and the seed, never from a random generator.
// A period wraps the lattice along x and y, so that a picture made of it tiles.
class GradientNoise
{
public:
    explicit GradientNoise(std::uint32_t seed, int period = 0);

    // About -1 to 1, 0 at every lattice point.
    double At(double x, double y, double z) const;

    // Octaves of halving size and weight, scaled back to about -1 to 1.
    double Fractal(double x, double y, double z, int octaves) const;

private:
    double Corner(int x, int y, int z, double dx, double dy, double dz) const;
    int Wrap(int value, int period) const;

    std::uint32_t seed;
    int period;
};

// A number from 0 to 1 for the integers, for scattering things without a pattern.
double HashToUnit(std::uint32_t seed, int x, int y, int z);
