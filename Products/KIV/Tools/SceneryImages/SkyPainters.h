#pragma once

#include "SceneryImages/CubeFace.h"

#include <functional>
#include <string>
#include <vector>

// The skybox's backgrounds: each gives the colour seen in every direction, so that the six
// faces drawn from it meet without a seam. Colours are linear 0 to 1 per channel.
struct SkyColour
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

struct SkyBackground
{
    // The folder below "Graphics/Skyboxes"; its ambient sound is this name with ".mp3".
    std::string name;
    // The colour seen along a direction of unit length (y is up).
    std::function<SkyColour(const CubeFace::Direction&)> colourAt;
};

// In the order the skybox lists them: the first is the one a user sees first.
std::vector<SkyBackground> SkyBackgrounds();
