#pragma once

#include "Base/Types.h"

#include <string>
#include <vector>

namespace VARO::BrickLibraryTest {

// Names as the public LDraw library's files have them, read from that library: the file a
// design has there today, and the stub files ("0 ~Moved to <current>") that older editors
// wrote for it.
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
        {3660, "3660a", {"3660"}},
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
        // Their bare numbers moved to the other mould ("3070a", "3794a"), not to ours.
        {3070, "3070b", {}},
        {3794, "3794b", {}},
        // The stand alone; its bare number moved to the stand with its wheel.
        {3829, "3829a", {}},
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

} // namespace VARO::BrickLibraryTest
