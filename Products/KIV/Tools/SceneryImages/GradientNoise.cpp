/*
 * Computes repeatable gradient noise from integer hashing alone: the seed and a lattice point hash
 * to one of twelve gradients, and a value blends what the eight lattice points around the position
 * contribute. At evaluates one such layer; Fractal sums several, each a temporary GradientNoise
 * with its own seed and period. Nothing is kept between calls, so equal arguments give equal
 * results in any order.
 */
#include "SceneryImages/GradientNoise.h"

#include <cmath>

namespace {

// Each step can be undone, so two different inputs never mix to the same value; zero stays zero.
std::uint32_t Mix(std::uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

std::uint32_t Hash(std::uint32_t seed, int x, int y, int z)
{
    // Without the constant, seed 0 at point (0, 0, 0) would hash to 0, because Mix keeps zero.
    std::uint32_t value = Mix(seed ^ 0x9E3779B9u);
    value = Mix(value ^ static_cast<std::uint32_t>(x));
    value = Mix(value ^ static_cast<std::uint32_t>(y) * 0x85EBCA6Bu);
    return Mix(value ^ static_cast<std::uint32_t>(z) * 0xC2B2AE35u);
}

// The quintic ease: no kink in the noise where cells meet.
double Ease(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// The twelve edge directions of a cube, which favour no axis.
const int kGradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                               {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

} // namespace

GradientNoise::GradientNoise(std::uint32_t noiseSeed, int latticePeriod) : seed(noiseSeed), period(latticePeriod)
{
}

int GradientNoise::Wrap(int value, int wrapPeriod) const
{
    if (wrapPeriod <= 0)
        return value;
    const int wrapped = value % wrapPeriod;
    // The remainder takes the sign of value: with period 4, -1 gives -1, and adding 4 makes it 3,
    // the point just before the seam.
    return wrapped < 0 ? wrapped + wrapPeriod : wrapped;
}

double GradientNoise::Corner(int x, int y, int z, double dx, double dy, double dz) const
{
    // Only the hash sees wrapped coordinates, and z is never wrapped.
    const int* gradient = kGradients[Hash(seed, Wrap(x, period), Wrap(y, period), z) % 12];
    return gradient[0] * dx + gradient[1] * dy + gradient[2] * dz;
}

double GradientNoise::At(double x, double y, double z) const
{
    // Floor, not a plain cast, keeps offsets in 0 to 1 below zero: -0.25 lies in cell -1 at offset
    // 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double fz = std::floor(z);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const int iz = static_cast<int>(fz);
    const double dx = x - fx;
    const double dy = y - fy;
    const double dz = z - fz;
    const double u = Ease(dx);
    const double v = Ease(dy);
    const double w = Ease(dz);
    const double x00 = Lerp(Corner(ix, iy, iz, dx, dy, dz), Corner(ix + 1, iy, iz, dx - 1, dy, dz), u);
    const double x10 = Lerp(Corner(ix, iy + 1, iz, dx, dy - 1, dz), Corner(ix + 1, iy + 1, iz, dx - 1, dy - 1, dz), u);
    const double x01 = Lerp(Corner(ix, iy, iz + 1, dx, dy, dz - 1), Corner(ix + 1, iy, iz + 1, dx - 1, dy, dz - 1), u);
    const double x11 =
        Lerp(Corner(ix, iy + 1, iz + 1, dx, dy - 1, dz - 1), Corner(ix + 1, iy + 1, iz + 1, dx - 1, dy - 1, dz - 1), u);
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

double GradientNoise::Fractal(double x, double y, double z, int octaves) const
{
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    // Scale doubles along with the layer's period: from period 4, octave 2 reads at 4x on period
    // 16, so the sum still repeats every 4 units.
    double scale = 1.0;
    for (int octave = 0; octave < octaves; ++octave)
    {
        // Each octave its own lattice, so their zeros do not line up.
        const GradientNoise layer(seed + 101u * static_cast<std::uint32_t>(octave), period > 0 ? period << octave : 0);
        sum += weight * layer.At(x * scale, y * scale, z * scale);
        total += weight;
        weight *= 0.5;
        scale *= 2.0;
    }
    // Four octaves total 1.875. At least one octave is needed, or this divides zero by zero.
    return sum / total;
}

double HashToUnit(std::uint32_t seed, int x, int y, int z)
{
    return (Hash(seed, x, y, z) & 0xFFFFFFu) / double(0xFFFFFF);
}
