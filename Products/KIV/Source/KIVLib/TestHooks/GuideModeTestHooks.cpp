/*
 * Lua functions that let a script follow the automatic building guide. Each call first resolves
 * argument 1 to the guide mode and then either pushes readings of it as return values or sets
 * something going. Two observers, held in one shared static, gather what happens between calls:
 * the moves as a text and the finished generations as a count. WatchGuide must therefore run
 * before TakeGuideMoves or GetGuideGenerations, which otherwise raise a script error. The
 * remaining functions use the mode as it stands and need no watching.
 */
#include "KIVLib/TestHooks/GuideModeTestHooks.h"

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGeneratorObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Modes/BGAutomaticMode.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Script/LuaBinding.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/RenderControl.h"
#include "UI/SliderControl.h"

#include <cmath>
#include <string>

namespace VARO {

namespace {

// The script object is bound as a general LuaBrickMode, so the cast narrows its mode to the
// automatic guide and gives null for any other. Callers use the result without testing it and
// count on LuaCheckBoundNative to stop the script first.
BGAutomaticMode* CheckGuideArgument(lua_State* state)
{
    return LuaCheckBoundNative<BGAutomaticMode, LuaBrickMode>(state, 1, [](LuaBrickMode& binding) {
        return dynamic_cast<BGAutomaticMode*>(binding.GetBrickMode());
    });
}

// Where the guide stands after each move: "step:position", separated by spaces.
class GuideMoveRecorder : public BGAutomaticApplicationObserver
{
public:
    // Appends one entry per notification: step 2 at position 5, then step 3 at position 9, reads
    // "2:5 3:9". The flag is not looked at, so both of its values leave an entry.
    void OnPositionChanged(bool) override
    {
        BGAutomaticApplication* application = GetSubject();
        if (!application)
            return;
        if (!moves.empty())
            moves += ' ';
        moves += std::to_string(application->GetCurrentStepNumber()) + ":" +
                 std::to_string(application->GetPosition());
    }
    void OnProgress(float) override {}

    // Hands over the entries and leaves the recorder empty, so a move is reported once and the
    // next call starts from there.
    std::string Take()
    {
        std::string taken;
        taken.swap(moves);
        return taken;
    }

private:
    std::string moves;
};

class GuideGenerationCounter : public BuildingGuideGeneratorObserver
{
public:
    // Counts a finish whatever the flag says. The count is not reset, so a script compares two
    // readings to see whether a generation ran in between.
    void OnGenerationFinished(bool) override { ++finished; }
    u32 GetFinished() const { return finished; }

private:
    u32 finished = 0;
};

// The watchers live until the program ends; a subject that goes first detaches them.
struct GuideWatch
{
    RefPointer<GuideMoveRecorder> moves;
    RefPointer<GuideGenerationCounter> generations;
};

// The static is built at the first call and shared by all hooks; both pointers stay null until
// WatchGuide fills them, which is how the readers tell that nobody is watching.
GuideWatch& SharedGuideWatch()
{
    static GuideWatch watch;
    return watch;
}

BuildingGuideGenerator* GuideGeneratorOf(const BGAutomaticMode& mode)
{
    const GenerateBuildingGuideCommand* command = mode.GetGenerateCommand();
    return command ? command->GetGenerator() : nullptr;
}

// Calling this again reuses the recorders, so earlier moves and counts are kept. The moves are
// connected before the generator is looked up: if that lookup fails with a script error,
// TakeGuideMoves works all the same.
int WatchGuide(lua_State* state)
{
    BGAutomaticMode* mode = CheckGuideArgument(state);
    GuideWatch& watch = SharedGuideWatch();
    if (!watch.moves)
        watch.moves = Make<GuideMoveRecorder>();
    watch.moves->Connect(mode->GetAutomaticApplication());
    BuildingGuideGenerator* generator = GuideGeneratorOf(*mode);
    if (!generator)
        return luaL_error(state, "the guide has no generator");
    if (!watch.generations)
        watch.generations = Make<GuideGenerationCounter>();
    watch.generations->Connect(generator);
    return 0;
}

// Returns the moves since the last call, or an empty string when there were none.
int TakeGuideMoves(lua_State* state)
{
    CheckGuideArgument(state);
    if (!SharedGuideWatch().moves)
        return luaL_error(state, "WatchGuide first");
    const std::string moves = SharedGuideWatch().moves->Take();
    lua_pushlstring(state, moves.data(), moves.size());
    return 1;
}

int GetGuideGenerations(lua_State* state)
{
    CheckGuideArgument(state);
    if (!SharedGuideWatch().generations)
        return luaL_error(state, "WatchGuide first");
    lua_pushnumber(state, SharedGuideWatch().generations->GetFinished());
    return 1;
}

// A missing control and a control without a text layout both read as empty text, so a script
// cannot tell the two apart.
String GuideTextOf(RenderControl* control)
{
    RefPointer<TextLayoutRender> layout;
    if (control)
        control->GetTextLayout(layout, false);
    return layout ? layout->GetText() : String();
}

int GetGuideCounter(lua_State* state)
{
    const BGAutomaticMode* mode = CheckGuideArgument(state);
    LuaPushString(state, GuideTextOf(mode->GetStepNumberText()));
    LuaPushString(state, GuideTextOf(mode->GetStepTotalText()));
    return 2;
}

// Pushes six numbers in a fixed order that scripts unpack by place. Without a slider its value and
// maximum are both -1, which keeps the count at six.
int GetGuidePosition(lua_State* state)
{
    const BGAutomaticMode* mode = CheckGuideArgument(state);
    BGAutomaticApplication* application = mode->GetAutomaticApplication();
    const SliderControl* slider = mode->GetSlider();
    lua_pushnumber(state, application->GetCurrentStepNumber());
    lua_pushnumber(state, application->GetStepCount());
    lua_pushnumber(state, application->GetPosition());
    lua_pushnumber(state, application->GetGeneratorDepth());
    lua_pushnumber(state, slider ? slider->GetValue() : -1.0f);
    lua_pushnumber(state, slider ? slider->GetMaximum() : -1.0f);
    return 6;
}

// "name x,y wxh" of a shown control, x and y from the top-left corner of `origin`.
std::string GuidePlaceOf(const char* name, const Control& control, const Control& origin)
{
    // Subtracting two absolute positions makes the result independent of where the frame lies: a
    // part at (130, 75) in a frame at (100, 50), sized 40 by 20, gives "part 30,25 40x20".
    const Vector2 at = control.GetAbsolutePosition() - origin.GetAbsolutePosition();
    const Vector2& size = control.GetSize();
    // Rounds to the nearest whole number before the cast, which alone would cut 12.7 down to 12.
    const auto whole = [](float value) { return std::to_string(static_cast<int>(std::lround(value))); };
    return std::string(name) + " " + whole(at.x) + "," + whole(at.y) + " " + whole(size.x) + "x" +
           whole(size.y);
}

// A control counts as shown only if it and each of its ancestors are visible. For null the loop
// does not run and the final test gives false, so callers may pass a picture that does not exist.
bool IsGuideControlShown(const Control* control)
{
    for (const Control* shown = control; shown != nullptr; shown = shown->GetParent())
    {
        if (!shown->IsVisible())
            return false;
    }
    return control != nullptr;
}

// The shown part pictures, placed in the picture frame, then the preview's pictures placed in
// the view and whether its frame shows; entries separated by "; ".
int DescribeGuidePictures(lua_State* state)
{
    const BGAutomaticMode* mode = CheckGuideArgument(state);
    const Control* frame = mode->GetPartsFrame();
    const Control* view = mode->GetSceneControl();
    std::string description;
    const auto add = [&description](const std::string& entry) {
        description += description.empty() ? entry : "; " + entry;
    };
    // Asks for four picture slots. An absent or hidden one adds nothing, so the text does not tell
    // which slot an entry came from.
    for (u32 i = 0; i < 4; ++i)
    {
        const Control* picture = mode->GetPartPicture(i);
        if (frame && IsGuideControlShown(picture))
            add(GuidePlaceOf("part", *picture, *frame));
    }
    if (IsGuideControlShown(mode->GetPreviewAssemblyPicture()))
        add(GuidePlaceOf("assembly", *mode->GetPreviewAssemblyPicture(), *view));
    if (IsGuideControlShown(mode->GetPreviewModelPicture()))
        add(GuidePlaceOf("model", *mode->GetPreviewModelPicture(), *view));
    // Only the top piece of the frame is asked, and only its presence is reported, without a
    // place.
    if (IsGuideControlShown(mode->GetPreviewFrameTop()))
        add("preview frame");
    LuaPushString(state, String(description.c_str()));
    return 1;
}

// Asks for a new frame of the view, so a driver that waits for the next presented frame knows
// the window shows the guide as it stands.
int RedrawGuideView(lua_State* state)
{
    const BGAutomaticMode* mode = CheckGuideArgument(state);
    if (BrickConnectSceneControl* view = mode->GetSceneControl())
        view->Invalidate(false);
    return 0;
}

// Scripts call the functions by these names; the null pair marks the end of the list and must stay
// last.
const luaL_Reg guideFunctions[] = {
    {"WatchGuide", WatchGuide},
    {"TakeGuideMoves", TakeGuideMoves},
    {"GetGuideGenerations", GetGuideGenerations},
    {"GetGuideCounter", GetGuideCounter},
    {"GetGuidePosition", GetGuidePosition},
    {"DescribeGuidePictures", DescribeGuidePictures},
    {"RedrawGuideView", RedrawGuideView},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GuideModeTestHooks::GetFunctions()
{
    return guideFunctions;
}

} // namespace VARO
