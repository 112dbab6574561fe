#pragma once

#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldFixed.h"

namespace VARO {

class DesignBuilder;

// What the figure parts share: the fields they join by and the heights they meet at.
class FigureJoints
{
public:
    // Fixed joints of the figure: body to hips and legs (both axes agree), neck to head and
    // hand to arm (the head and hand may turn about y). Arms turn on hinges.
    static constexpr u32 BodyUnder = 4;
    static constexpr u32 BodyOver = 5;
    static constexpr u32 HandSocket = 6;
    static constexpr u32 WristPin = 7;
    static constexpr u32 HeadUnder = 30;
    static constexpr u32 Neck = 31;
    static constexpr u32 ArmShoulder = 200;
    static constexpr u32 BodyShoulder = 201;
    // The skeleton's legs swing on posts under its ribcage, each leg's clip round one post.
    static constexpr u32 LegClip = 202;
    static constexpr u32 LegPost = 203;
    // The hand's grip holds a bar as every clip does: the line type of clips.
    static constexpr u32 BarClip = 15;
    static constexpr u32 BothAxes = ConnectionFieldFixed::BothAxes;
    static constexpr u32 AxisYOnly = ConnectionFieldFixed::AxisYOnly;

    static constexpr float SkeletonNeckHeight = 1.76f;
    static constexpr float SkeletonShoulderHeight = 1.91f;
    static constexpr float ShoulderX = 0.7f;
    // The legs turn on the hips' pin this far under the hips' top, their middles that far
    // either side; a leg's sole is LegHeight under the pin.
    static constexpr float HipHeight = 0.48f;
    static constexpr float LegX = 0.42f;
    static constexpr float LegHeight = 1.12f;
    // Hips and short legs reach up into the body with a peg; legs are as wide as half the hips.
    static constexpr float PegHeight = 0.44f;
    static constexpr float PegRadius = 0.24f;
    static constexpr float HalfHipWidth = 0.72f;
    // The skeleton's leg posts stand out below its pelvis, one leg on each; a leg's clip
    // sits that high above its sole.
    static constexpr float SkeletonLegPostHeight = 0.248f;
    static constexpr float SkeletonLegX = 0.4f;
    static constexpr float SkeletonLegClipHeight = 1.12f;
    // The robot's body stands on its hip pin, which the legs' clip grips that high above
    // their soles; the shoulder pin and the neck are lower than the skeleton's.
    static constexpr float RobotShoulderHeight = 1.28f;
    static constexpr float RobotNeckHeight = 1.52f;
    static constexpr float RobotLegClipHeight = 1.84f;

    // What every body connects by: the hips below, the neck, the arm hinges either side
    // (shoulderX out, their axes tilted shoulderTilt degrees up from level outwards, as the
    // figure torso's arm holes are), and a printable front.
    static void AddBodyFields(DesignBuilder& builder, float neckHeight, float shoulderHeight, float frontZ,
                              float shoulderX = ShoulderX, float shoulderTilt = 0.0f);
};

} // namespace VARO
