#include "SceneryImages/SkyPainters.h"

#include "SceneryImages/GradientNoise.h"

#include <algorithm>
#include <cmath>

namespace {

using CubeFace::Direction;

SkyColour Rgb(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0};
}

SkyColour MixOfSkyPainters(const SkyColour& a, const SkyColour& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

SkyColour Added(const SkyColour& a, const SkyColour& b, double weight)
{
    return {a.red + b.red * weight, a.green + b.green * weight, a.blue + b.blue * weight};
}

double SmoothStep(double from, double to, double value)
{
    const double t = std::clamp((value - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The width of a soft outline, in elevation: about two pixels of a face.
constexpr double kEdge = 0.004;

// The horizontal direction round the viewer, of unit length: a ring of noise read along it
// closes on itself.
void Around(const Direction& d, double& x, double& z)
{
    const double length = std::max(std::hypot(d[0], d[2]), 1e-9);
    x = d[0] / length;
    z = d[2] / length;
}

// A range of hills on the horizon: how high it stands (in elevation) round the viewer.
double RidgeHeight(const GradientNoise& noise, const Direction& d, double base, double rise, double detail)
{
    double x = 0.0;
    double z = 0.0;
    Around(d, x, z);
    const double n = noise.Fractal(x * detail, z * detail, 0.5, 4);
    return base + rise * (0.5 + 0.5 * n);
}

// A clear day: a blue sky that pales to the horizon, a few slow clouds, two ranges of soft
// hills and a green plain.
SkyColour ClearDay(const Direction& d)
{
    static const GradientNoise clouds(11);
    static const GradientNoise farHills(23);
    static const GradientNoise nearHills(37);
    static const GradientNoise meadow(41);
    const SkyColour zenith = Rgb(102, 158, 222);
    const SkyColour horizon = Rgb(226, 238, 246);
    const double e = d[1];
    SkyColour colour = MixOfSkyPainters(horizon, zenith, std::pow(std::max(e, 0.0), 0.55));
    if (e > 0.0)
    {
        // Clouds on a flat layer far above: larger overhead, thinning towards the horizon.
        const double lift = e + 0.12;
        const double cover = clouds.Fractal(d[0] / lift * 1.6, d[2] / lift * 1.6, 3.1, 5);
        double cloud = SmoothStep(0.12, 0.45, cover) * SmoothStep(0.03, 0.3, e);
        const SkyColour shaded =
            MixOfSkyPainters(Rgb(255, 255, 255), Rgb(214, 224, 236), SmoothStep(0.2, 0.6, cover));
        colour = MixOfSkyPainters(colour, shaded, 0.85 * cloud);
    }
    // The far range is hazy blue, the near one a soft green; both melt into the haze.
    const double farTop = RidgeHeight(farHills, d, 0.02, 0.09, 2.2);
    const double nearTop = RidgeHeight(nearHills, d, 0.0, 0.05, 3.4);
    const SkyColour farColour = Rgb(170, 196, 208);
    const SkyColour nearColour = Rgb(148, 184, 150);
    colour = MixOfSkyPainters(colour, farColour, SmoothStep(farTop + kEdge, farTop - kEdge, e));
    colour =
        MixOfSkyPainters(colour, MixOfSkyPainters(nearColour, farColour, SmoothStep(-0.02, 0.03, e) * 0.4),
                         SmoothStep(nearTop + kEdge, nearTop - kEdge, e));
    if (e < 0.0)
    {
        // The plain: brighter and greener nearer the viewer, hazy far off.
        double x = 0.0;
        double z = 0.0;
        Around(d, x, z);
        const double depth = -e;
        const double patches = meadow.Fractal(d[0] / (depth + 0.05) * 0.8, d[2] / (depth + 0.05) * 0.8, 7.7, 3);
        SkyColour plain = MixOfSkyPainters(Rgb(132, 178, 120), Rgb(150, 192, 128), 0.5 + 0.5 * patches);
        plain = MixOfSkyPainters(plain, Rgb(112, 158, 104), SmoothStep(0.2, 1.0, depth));
        const double haze = std::exp(-depth * 14.0);
        colour = MixOfSkyPainters(colour, MixOfSkyPainters(plain, nearColour, haze),
                                  SmoothStep(nearTop - kEdge, nearTop - 3 * kEdge, e));
    }
    return colour;
}

// A soft evening: the sun low in the west, a warm glow along the horizon under a violet sky,
// long thin clouds it lights from below, and dusky hills.
SkyColour Evening(const Direction& d)
{
    static const GradientNoise streaks(53);
    static const GradientNoise farHills(61);
    static const GradientNoise nearHills(67);
    const double e = d[1];
    const double sky = std::max(e, 0.0);
    SkyColour colour = MixOfSkyPainters(Rgb(250, 208, 160), Rgb(236, 170, 160), SmoothStep(0.0, 0.18, sky));
    colour = MixOfSkyPainters(colour, Rgb(150, 140, 188), SmoothStep(0.1, 0.5, sky));
    colour = MixOfSkyPainters(colour, Rgb(84, 96, 150), SmoothStep(0.45, 1.0, sky));
    // The sun and its glow, towards -x, a little above the hills.
    const Direction sun = {-0.96, 0.08, -0.27};
    const double sunLength = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    const double facing = (d[0] * sun[0] + d[1] * sun[1] + d[2] * sun[2]) / sunLength;
    const double angle = std::acos(std::clamp(facing, -1.0, 1.0));
    colour = Added(colour, Rgb(255, 190, 120), 0.45 * std::exp(-angle * angle / 0.18));
    colour = MixOfSkyPainters(colour, Rgb(255, 246, 222), SmoothStep(0.045, 0.035, angle));
    if (e > 0.0)
    {
        // Long thin clouds, stretched along x, on a layer far above.
        const double lift = e + 0.08;
        const double band = streaks.Fractal(d[0] / lift * 0.35, d[2] / lift * 2.4, 1.3, 5);
        const double cloud = SmoothStep(0.15, 0.5, band) * SmoothStep(0.02, 0.18, e) * SmoothStep(0.9, 0.4, e);
        const SkyColour lit =
            MixOfSkyPainters(Rgb(250, 182, 170), Rgb(255, 214, 180), std::exp(-angle * angle / 0.4));
        colour = MixOfSkyPainters(colour, lit, 0.7 * cloud);
    }
    const double farTop = RidgeHeight(farHills, d, 0.015, 0.07, 2.0);
    const double nearTop = RidgeHeight(nearHills, d, -0.002, 0.045, 3.0);
    colour = MixOfSkyPainters(colour, Rgb(166, 140, 170), SmoothStep(farTop + kEdge, farTop - kEdge, e));
    colour = MixOfSkyPainters(colour, Rgb(118, 106, 140), SmoothStep(nearTop + kEdge, nearTop - kEdge, e));
    if (e < 0.0)
    {
        // The land under the glow keeps a little of its warmth far off.
        const SkyColour land =
            MixOfSkyPainters(Rgb(150, 126, 150), Rgb(118, 110, 140), SmoothStep(0.0, 0.6, -e));
        colour =
            MixOfSkyPainters(colour, Added(land, Rgb(255, 190, 120), 0.12 * std::exp(-angle * angle / 0.5)),
                             SmoothStep(nearTop - kEdge, nearTop - 3 * kEdge, e));
    }
    return colour;
}

// A photographer's studio: a light grey cove, brightest overhead, with the floor curving up
// into the wall without a line.
SkyColour Studio(const Direction& d)
{
    const double e = d[1];
    SkyColour colour = MixOfSkyPainters(Rgb(230, 233, 237), Rgb(246, 247, 249), SmoothStep(0.0, 0.9, e));
    colour = MixOfSkyPainters(colour, Rgb(216, 219, 224), SmoothStep(0.12, -0.4, e));
    return MixOfSkyPainters(colour, Rgb(204, 208, 214), SmoothStep(-0.4, -1.0, e));
}

// The view looks down at the model from above, so a horizon at eye level would leave it in
// front of nothing but ground: each background's horizon is drawn this far below, in the sine
// of the elevation, and its sky stretched down to meet it.
constexpr double kLoweredHorizon = -0.2;

// The direction a background is painted for when its horizon lies at kLoweredHorizon: the
// elevation is stretched, the direction round the viewer kept.
Direction WithLoweredHorizon(const Direction& d)
{
    const double e = d[1];
    const double lowered =
        e >= kLoweredHorizon ? (e - kLoweredHorizon) / (1.0 - kLoweredHorizon) : (e - kLoweredHorizon) / (1.0 + kLoweredHorizon);
    double x = 0.0;
    double z = 0.0;
    Around(d, x, z);
    const double across = std::sqrt(std::max(0.0, 1.0 - lowered * lowered));
    return {x * across, lowered, z * across};
}

SkyBackground Lowered(const char* name, SkyColour (*painter)(const Direction&))
{
    return {name, [painter](const Direction& d) { return painter(WithLoweredHorizon(d)); }};
}

} // namespace

std::vector<SkyBackground> SkyBackgrounds()
{
    return {Lowered("Horizon", ClearDay), Lowered("Studio", Studio), Lowered("Sunset", Evening)};
}
