#pragma once

struct luaL_Reg;

namespace VARO {

// Where process tests find what a user would press in the brick palette, each of a
// BrickPaletteControl: a brick's item ("GetItemPosition"), a main group's divider
// ("GetMainGroupPosition"), a bag's entry in the filter pop-up ("GetBagItemPosition") and
// whether that entry is chosen ("IsBagItemSelected").
class PaletteTestHooks
{
public:
    static const luaL_Reg* GetFunctions();
};

} // namespace VARO
