/*
 * Places a body's joints and printable front in one call, from heights measured up from the hip
 * joint at the origin.
 */
#include "BrickLibrary/FigureJoints.h"

#include "BrickLibrary/DesignBuilder.h"

namespace VARO {

void FigureJoints::AddBodyFields(DesignBuilder& builder, float neckHeight, float shoulderHeight, float frontZ,
                                 float shoulderX, float shoulderTilt)
{
    builder.AddFixed(BodyUnder, BothAxes, DesignFrame::At(Vector3()));
    builder.AddFixed(Neck, AxisYOnly, DesignFrame::At(Vector3(0.0f, neckHeight, 0.0f)));
    // Turned about z as AlongX and AlongMinusX are, a little less, so that each hinge's axis
    // rises outwards.
    const Vector3 aboutZ(0.0f, 0.0f, 1.0f);
    // The two shoulders mirror each other: a tilt of 10 gives turns of -80 and 80 degrees, at x
    // and -x.
    builder.AddHinge(BodyShoulder, DesignFrame::Turned(aboutZ, -90.0f + shoulderTilt,
                                                       Vector3(shoulderX, shoulderHeight, 0.0f)));
    builder.AddHinge(BodyShoulder, DesignFrame::Turned(aboutZ, 90.0f - shoulderTilt,
                                                       Vector3(-shoulderX, shoulderHeight, 0.0f)));
    // Centred on x, it keeps 0.1 clear of hips and neck: a neckHeight of 1.76 gives y from 0.1 to
    // 1.66.
    builder.AddDecorationSurface(Vector3(-0.4f, 0.1f, frontZ), Vector3(0.8f, 0.0f, 0.0f),
                                 Vector3(0.0f, neckHeight - 0.2f, 0.0f));
}

} // namespace VARO
