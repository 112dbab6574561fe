/*
 * Builds the placement frames and attribute lists that describe a design's connectivity elements.
 * The axis-aligned frames are made by Turned, and the number overloads of Set format their value
 * and pass it to the text overload, which appends and returns the field so that calls can be
 * chained.
 */
#include "BrickLibrary/BrickDesign.h"

#include <cstdio>

namespace VARO {

DesignFrame DesignFrame::At(const Vector3& translation)
{
    DesignFrame frame;
    frame.translation = translation;
    return frame;
}

DesignFrame DesignFrame::Turned(const Vector3& axis, float degrees, const Vector3& translation)
{
    DesignFrame frame;
    frame.axis = axis;
    frame.degrees = degrees;
    frame.translation = translation;
    return frame;
}

DesignFrame DesignFrame::AlongX(const Vector3& translation)
{
    // Turning by -90 degrees about z takes the y axis (0, 1, 0) to (1, 0, 0).
    return Turned(Vector3(0.0f, 0.0f, 1.0f), -90.0f, translation);
}

DesignFrame DesignFrame::AlongMinusX(const Vector3& translation)
{
    return Turned(Vector3(0.0f, 0.0f, 1.0f), 90.0f, translation);
}

DesignFrame DesignFrame::AlongZ(const Vector3& translation)
{
    return Turned(Vector3(1.0f, 0.0f, 0.0f), 90.0f, translation);
}

DesignField& DesignField::Set(const char* name, const AString& value)
{
    attributes.Append(DesignAttribute{AString(name), value});
    return *this;
}

DesignField& DesignField::Set(const char* name, u32 value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%u", value);
    return Set(name, AString(digits));
}

DesignField& DesignField::Set(const char* name, float value)
{
    char digits[32];
    // Six significant digits give 0.1f as 0.1, not as 0.100000001.
    std::snprintf(digits, sizeof(digits), "%.6g", static_cast<double>(value));
    return Set(name, AString(digits));
}

} // namespace VARO
