#pragma once

#include "Base/Types.h"

namespace VARO {

class String;

// Channels compare equal when they differ by less than this (strict).
inline constexpr float ColorTolerance = 0.001f;

// A colour of four float channels, nominally within [0, 1] until Clamp.
struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    Color(u8 r, u8 g, u8 b, u8 a);
    static Color FromBytes(u8 r, u8 g, u8 b, u8 a) { return Color(r, g, b, a); }

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }
    // Alpha is ignored.
    bool EqualsRGB(const Color& other) const;
    // Tolerant, and therefore not a strict weak order: see its definition.
    bool operator<(const Color& other) const;

    void PremultiplyAlpha();
    void Clamp();
    // Channels from rand(), which is not seeded here; alpha 1.
    static Color Random();

    static Color Black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static Color Blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color Brown() { return Color(0.6f, 0.4f, 0.2f, 1.0f); }
    static Color Clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    static Color Cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color DarkGray() { return Color(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f); }
    static Color Gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color LightGray() { return Color(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f); }
    static Color Green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color Magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static Color Orange() { return Color(1.0f, 0.5f, 0.0f, 1.0f); }
    static Color Purple() { return Color(0.5f, 0.0f, 0.5f, 1.0f); }
    static Color Red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color White() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color Yellow() { return Color(1.0f, 1.0f, 0.0f, 1.0f); }
};

// The four channels r, g, b, a separated by single spaces.
void ToString(const Color& value, String& text);
// Four floats with any one character between them; channels read before a failure keep
// their new values.
bool FromString(Color& value, const String& text, u32& pos);
// As FromString, except that a channel written as "#" keeps its value.
bool FromStringOrKeep(Color& value, const String& text, u32& pos);

} // namespace VARO
