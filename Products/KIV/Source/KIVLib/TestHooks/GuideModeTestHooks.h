#pragma once

struct luaL_Reg;

namespace VARO {

// What process tests read of the building guide while a driver steps through it, each a
// method of the guide's bound script object "bgAutomaticMode": the step counter's two texts
// ("GetGuideCounter"), where the guide stands ("GetGuidePosition": step, steps, event
// position, sub-assembly depth, the slider's value and maximum), which part and preview
// pictures it shows ("DescribeGuidePictures"), a new frame of the view ("RedrawGuideView"),
// and, once "WatchGuide" has started watching,
// every move through the instruction ("TakeGuideMoves") and every generation of the
// instruction that ran ("GetGuideGenerations").
class GuideModeTestHooks
{
public:
    static const luaL_Reg* GetFunctions();
};

} // namespace VARO
