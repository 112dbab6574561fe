#include "Base/Color.h"

#include "Base/String.h"
#include "Base/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VARO {

namespace {

bool IsChannelEqual(float x, float y)
{
    return std::fabs(x - y) < ColorTolerance;
}

float ByteToChannel(u8 value)
{
    return static_cast<float>(value) / 255.0f;
}

// Reads the four channels, stepping over one separator character between them.
template <class ReadChannel> bool ReadChannels(Color& value, const String& text, u32& pos, ReadChannel read)
{
    float* channels[4] = {&value.r, &value.g, &value.b, &value.a};
    return ReadSeparatedFields(4, text, pos, [&](u32 index, u32& at) { return read(*channels[index], text, at); });
}

} // namespace

Color::Color(u8 red, u8 green, u8 blue, u8 alpha)
    : r(ByteToChannel(red)), g(ByteToChannel(green)), b(ByteToChannel(blue)), a(ByteToChannel(alpha))
{
}

bool Color::operator==(const Color& other) const
{
    return EqualsRGB(other) && IsChannelEqual(a, other.a);
}

bool Color::EqualsRGB(const Color& other) const
{
    return IsChannelEqual(r, other.r) && IsChannelEqual(g, other.g) && IsChannelEqual(b, other.b);
}

// Channels in the order r, b, g, then alpha. Colours within the tolerance are one key;
// nearness is not transitive, so this is not a strict weak order and ordered containers
// keyed by colour are only sound while their keys stay apart.
bool Color::operator<(const Color& other) const
{
    const float colourChannels[3][2] = {{r, other.r}, {b, other.b}, {g, other.g}};
    for (const auto& channel : colourChannels)
    {
        if (!IsChannelEqual(channel[0], channel[1]))
            return channel[0] < channel[1];
    }
    if (std::fabs(a - other.a) > ColorTolerance)
        return a < other.a;
    return false;
}

void Color::PremultiplyAlpha()
{
    r *= a;
    g *= a;
    b *= a;
}

void Color::Clamp()
{
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    a = std::clamp(a, 0.0f, 1.0f);
}

Color Color::Random()
{
    constexpr float scale = 4.656613e-10f; // 2^-31
    const float red = static_cast<float>(std::rand()) * scale;
    const float green = static_cast<float>(std::rand()) * scale;
    const float blue = static_cast<float>(std::rand()) * scale;
    return Color(red, green, blue, 1.0f);
}

void ToString(const Color& value, String& text)
{
    const float channels[4] = {value.r, value.g, value.b, value.a};
    ToString(channels, text);
}

bool FromString(Color& value, const String& text, u32& pos)
{
    return ReadChannels(value, text, pos, [](float& channel, const String& source, u32& at) {
        return FromString(channel, source, at);
    });
}

bool FromStringOrKeep(Color& value, const String& text, u32& pos)
{
    return ReadChannels(value, text, pos, [](float& channel, const String& source, u32& at) {
        return FromStringOrKeep(channel, source, at);
    });
}

} // namespace VARO
