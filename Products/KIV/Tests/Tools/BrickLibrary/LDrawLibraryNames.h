#pragma once

#include "Base/Types.h"

#include <string>
#include <vector>

namespace VARO::BrickLibraryTest {

// Names as the public LDraw library's files have them, read from that library: the file a
// design has there today, and the names older editors wrote for it: stub files ("0 ~Moved
// to <name>") that lead to it, and its own file that the library now marks obsolete.
struct LDrawDesignNames
{
    u32 designID;
    std::string current;
    std::vector<std::string> moved;
};

inline const std::vector<LDrawDesignNames>& LDrawLibraryDesignNames()
{
    static const std::vector<LDrawDesignNames> names = {
        {2412, "2412a", {"2412"}},
        {2436, "2436a", {"2436"}},
        {2453, "2453a", {"2453"}},
        {3023, "3023b", {"3023"}},
        {3044, "3044b", {"3044"}},
        {3048, "3048b", {"3048"}},
        {32064, "32064a", {"32064"}},
        {32123, "32123a", {"32123"}},
        {3648, "3648b", {"3648"}},
        {3650, "3650c", {"3650"}},
        {3660, "3660b", {"3660", "3660a"}},
        {3678, "3678a", {"3678"}},
        {3709, "3709b", {"3709"}},
        {3747, "3747a", {"3747"}},
        {3755, "3755a", {"3755"}},
        {3839, "3839b", {"3839"}},
        {4032, "4032a", {"4032"}},
        {4081, "4081b", {"4081"}},
        {4085, "4085c", {"4085"}},
        {4185, "4185a", {"4185"}},
        {41879, "41879a", {"41879"}},
        {4275, "4275b", {"4275"}},
        {4276, "4276b", {"4276"}},
        {4864, "4864b", {"4864"}},
        {4865, "4865a", {"4865"}},
        {48729, "48729a", {"48729"}},
        {60481, "60481a", {"60481"}},
        {73590, "73590b", {"73590"}},
        {3040, "3040b", {"3040"}},
        {3665, "3665a", {"3665"}},
        {4073, "6141", {"4073"}},
        {3069, "3069b", {"3069"}},
        {3068, "3068b", {"3068"}},
        {3062, "3062b", {"3062"}},
        {3626, "3626b", {"3626"}},
        // Their bare numbers moved to the other mould ("3070a", "3794a"), which reads as ours.
        {3070, "3070b", {"3070"}},
        {3794, "3794b", {"3794"}},
        // The stand alone; its bare number moved to the stand with its wheel.
        {3829, "3829a", {}},
        // Files the LDraw library now marks obsolete: the current ones carry a letter.
        {2454, "2454b", {"2454"}},
        {3815, "3815b", {"3815"}},
        {3816, "3816c", {"3816"}},
        {3817, "3817c", {"3817"}},
        // Files of their own numbers today.
        {3004, "3004", {}},
        {3020, "3020", {}},
        {3022, "3022", {}},
        {3024, "3024", {}},
        {3039, "3039", {}},
        {3710, "3710", {}},
    };
    return names;
}

// The LDraw library's shortcut files of our assemblies: the current one first, then those
// moved to it.
struct LDrawAssemblyNames
{
    u32 assemblyID;
    std::vector<std::string> names;
};

inline const std::vector<LDrawAssemblyNames>& LDrawLibraryAssemblyNames()
{
    static const std::vector<LDrawAssemblyNames> names = {
        {73081, {"3829c01", "3829"}}, {73983, {"73983", "2429c01"}}, {73200, {"3815c01", "970c00"}},
        {76382, {"76382"}},           {75102, {"3937c01"}},          {74340, {"3680c01"}},
        {73587, {"73587"}},           {75104, {"56145c01"}},         {75105, {"4624c01"}},
        {75106, {"60592c01"}},
    };
    return names;
}

// What a name of the LDraw library's files opens as here.
enum class LDrawNameOpens
{
    Design,
    Assembly,
    // Another brick than any of ours, which must not open as one of them.
    Nothing,
};

// A name the LDraw library gives one of our designs or assemblies besides those above, or a
// name near one of ours that is another brick.
struct LDrawLibraryName
{
    std::string name;
    LDrawNameOpens opens;
    // The design or assembly; 0 for another brick.
    u32 id;
    // Whether the export writes the name. An assembly goes out as its parts: then the names
    // of the parts of the LDraw library's shortcut file of that name.
    bool written;
    std::vector<std::string> writtenParts = {};
    // The twelve numbers of the stub's own line where it also moves or turns its target.
    std::string stubLine = {};
};

// Every such name of the LDraw library today, read from its files.
inline const std::vector<LDrawLibraryName>& LDrawLibraryOtherNames()
{
    constexpr LDrawNameOpens Design = LDrawNameOpens::Design;
    constexpr LDrawNameOpens Assembly = LDrawNameOpens::Assembly;
    constexpr LDrawNameOpens Other = LDrawNameOpens::Nothing;
    static const std::vector<LDrawLibraryName> names = {
        // moved to one of our designs
        {"2431b", Design, 2431, false},
        {"57", Design, 3045, false},
        {"40", Design, 3046, false},
        {"238", Design, 3048, false},
        {"28", Design, 3062, false},
        {"205", Design, 32073, false},
        {"924", Design, 32192, false},
        {"151", Design, 32316, false},
        {"153", Design, 32526, false},
        {"9", Design, 3460, false},
        {"101", Design, 3623, false},
        {"19", Design, 3624, false},
        {"123", Design, 3641, false},
        {"47", Design, 3659, false},
        {"199", Design, 3675, false},
        {"248", Design, 3676, false},
        {"262", Design, 3811, false},
        {"970", Design, 3815, false},
        {"971", Design, 3816, false},
        {"972", Design, 3817, false},
        {"982", Design, 3818, false},
        {"981", Design, 3819, false},
        {"983", Design, 3820, false},
        {"3829b", Design, 3828, false},
        {"97", Design, 3830, false},
        {"96", Design, 3831, false},
        {"3945", Design, 3839, false},
        {"2748", Design, 3857, false},
        {"293", Design, 3867, false},
        {"120", Design, 40490, false},
        {"157", Design, 4070, false},
        {"174", Design, 4081, false},
        {"161", Design, 4085, false},
        {"178", Design, 4175, false},
        {"732", Design, 4255, false, {}, "0 -55 0 1 0 0 0 1 0 0 0 1"},
        {"234", Design, 4286, false},
        {"300", Design, 44294, false},
        {"299", Design, 4589, false},
        {"298", Design, 4592, false},
        {"297", Design, 4593, false},
        {"4601", Design, 4624, false},
        {"376", Design, 4733, false},
        {"373", Design, 6019, false},
        {"404", Design, 6541, false},
        {"391", Design, 6558, false},
        {"9326", Design, 3814, false},
        // moved, through a chain of moves
        {"321", Design, 2412, false},
        {"4265c", Design, 32123, false},
        {"56", Design, 3660, false},
        {"100", Design, 3665, false},
        {"2455", Design, 3755, false},
        {"95", Design, 3857, false},
        {"179", Design, 4073, false},
        // moved to another mould, directly or through a chain of moves
        {"18", Design, 3626, false},
        {"708", Design, 3062, false},
        {"550", Design, 3245, false},
        {"134", Design, 3794, false},
        // other moulds of the same brick
        {"2412b", Design, 2412, false},
        {"2436b", Design, 2436, false},
        {"2453b", Design, 2453, false},
        {"2454a", Design, 2454, false},
        {"3040a", Design, 3040, false},
        {"3044a", Design, 3044, false},
        {"3044c", Design, 3044, false},
        {"3048a", Design, 3048, false},
        {"3062a", Design, 3062, false},
        {"3068a", Design, 3068, false},
        {"3069a", Design, 3069, false},
        {"3070a", Design, 3070, false},
        {"32064b", Design, 32064, false},
        {"32064c", Design, 32064, false},
        {"32064d", Design, 32064, false},
        {"32123b", Design, 32123, false},
        {"3245a", Design, 3245, false},
        {"3245b", Design, 3245, false},
        {"3626a", Design, 3626, false},
        {"3626c", Design, 3626, false},
        {"3648a", Design, 3648, false},
        {"3650a", Design, 3650, false},
        {"3650b", Design, 3650, false},
        {"3665b", Design, 3665, false},
        {"3678b", Design, 3678, false},
        {"3747b", Design, 3747, false},
        {"3755b", Design, 3755, false},
        {"3794a", Design, 3794, false},
        {"3816b", Design, 3816, false},
        {"3817b", Design, 3817, false},
        {"3839a", Design, 3839, false},
        {"4032b", Design, 4032, false},
        {"4081a", Design, 4081, false},
        {"4085a", Design, 4085, false},
        {"4085b", Design, 4085, false},
        {"4185b", Design, 4185, false},
        {"41879b", Design, 41879, false},
        {"4275a", Design, 4275, false},
        {"4276a", Design, 4276, false},
        {"4864a", Design, 4864, false},
        {"4865b", Design, 4865, false},
        {"48729b", Design, 48729, false},
        {"60481b", Design, 60481, false},
        {"60616b", Design, 60616, false},
        {"73590a", Design, 73590, false},
        // current names of our designs (ours are obsolete in LDraw)
        {"2454b", Design, 2454, true},
        {"3660b", Design, 3660, true},
        {"3815b", Design, 3815, true},
        {"3816c", Design, 3816, true},
        {"3817c", Design, 3817, true},
        // not ours: another brick (a hole in the top)
        {"3001b", Other, 0, false},
        // not ours: another plate (a flat pin)
        {"3023a", Other, 0, false},
        // not ours: another brick (a 2 x 4 brick with holes, ours is the plate with holes)
        {"3709a", Other, 0, false},
        {"3709c", Other, 0, false},
        // The current shortcuts of the lever and of the figure's hips and legs (an alias of
        // the hips-and-legs shortcut whose parts carry their current names).
        {"73587a", Assembly, 73587, true, {"4592", "4593"}},
        {"73200b", Assembly, 73200, true, {"3815b", "3816c", "3817c"}},
    };
    return names;
}

// The parts that the LDraw library's shortcut files of our assemblies keep in a colour of
// their own, by the LDraw name of the part in our assembly: every other part of a shortcut
// is in the main colour and takes the colour of the line that places the shortcut. The
// wheel's shortcut has a tyre of another number, in the same colour; the wire has no LDraw
// file, and its plugs keep their dark grey.
struct LDrawShortcutPartColour
{
    u32 assemblyID;
    std::string part;
    u32 colour;
};

inline const std::vector<LDrawShortcutPartColour>& LDrawShortcutFixedColours()
{
    static const std::vector<LDrawShortcutPartColour> colours = {
        {73081, "3828", 0},    {74340, "3679", 7},   {75105, "3641", 256},
        {75104, "44309", 256}, {75106, "60601", 47}, {900200, "kivmaker-900201", 72},
    };
    return colours;
}

} // namespace VARO::BrickLibraryTest
