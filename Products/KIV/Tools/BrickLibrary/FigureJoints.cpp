#include "BrickLibrary/FigureJoints.h"

#include "BrickLibrary/DesignBuilder.h"

namespace VARO {

void FigureJoints::AddBodyFields(DesignBuilder& builder, float neckHeight, float shoulderHeight, float frontZ)
{
    builder.AddFixed(BodyUnder, BothAxes, DesignFrame::At(Vector3()));
    builder.AddFixed(Neck, AxisYOnly, DesignFrame::At(Vector3(0.0f, neckHeight, 0.0f)));
    builder.AddHinge(BodyShoulder,
                     DesignFrame::AlongX(Vector3(ShoulderX, shoulderHeight, 0.0f)));
    builder.AddHinge(BodyShoulder,
                     DesignFrame::AlongMinusX(Vector3(-ShoulderX, shoulderHeight, 0.0f)));
    builder.AddDecorationSurface(Vector3(-0.4f, 0.1f, frontZ + 0.001f), Vector3(0.8f, 0.0f, 0.0f),
                                 Vector3(0.0f, neckHeight - 0.2f, 0.0f));
}

} // namespace VARO
