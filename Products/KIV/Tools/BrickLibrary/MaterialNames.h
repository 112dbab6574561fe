#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// The English names of the built-in materials. The program shows a material's name as
// the text of the key "Material" + its ID, which the database's "MaterialNames" table holds.
class MaterialNames
{
public:
    // The language folder the names are written for.
    static constexpr const char* Language = "en";

    // The name of a built-in material; empty for any other ID.
    static String GetName(u32 materialID);
    // The key under which the program looks a material's name up ("Material21").
    static String KeyOf(u32 materialID);
    // "Material" + ID and the name of every built-in material, ascending by ID.
    static BasicArray<Pair<String, String>> MakeTextEntries();
};

} // namespace VARO
