/*
 * Binds the interface's script classes to one Lua state in a fixed sequence. Each class registers
 * itself, and this function supplies the order and the shared objects: the control manager, the
 * layout root and the click sound. Plain functions and commands come first, then layouts and
 * controls, then the augmentations, and the kit's bindings close the sequence.
 */
#include "KIVLib/Application/KIVScriptClasses.h"

#include "KIVLib/Widgets/LuaExtendedTextTooltipAugmentation.h"
#include "KIVLib/Widgets/LuaFrameAugmentation.h"
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"
#include "Script/LuaArrayLayoutControl.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaButtonSoundAugmentation.h"
#include "Script/LuaCommand.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlAugmentation.h"
#include "Script/LuaControlManagerObserver.h"
#include "Script/LuaDragAugmentation.h"
#include "Script/LuaGlobals.h"
#include "Script/LuaKitBindings.h"
#include "Script/LuaLayout.h"
#include "Script/LuaMatrixLayoutControl.h"
#include "Script/LuaPopupAugmentation.h"
#include "Script/LuaSaveRectAugmentation.h"
#include "Script/LuaStandardTextTooltipAugmentation.h"
#include "Script/LuaTooltipAugmentation.h"

namespace VARO {

// Returns nothing, so a caller cannot learn from it whether a registration failed. The manager is
// passed on without a null test.
void RegisterKIVScriptClasses(LuaPlus::LuaState* state, ControlManager* manager, const XMLDOMNode& layoutRoot,
                              SimpleSound* clickSound)
{
    RegisterLuaGlobals(state);
    LuaCommand::RegisterLuaClass(state);
    LuaCommandAdapter::RegisterLuaClass(state);
    LuaControlManagerObserver::RegisterLuaClass(state, manager);
    // The same layout root goes to the kit bindings at the end, so both work from one document.
    LuaLayout::RegisterLuaClass(state, layoutRoot);
    LuaControl::RegisterLuaClass(state, manager);
    LuaButtonControl::RegisterLuaClass(state, manager);
    LuaMatrixLayoutControl::RegisterLuaClass(state, manager);
    LuaArrayLayoutControl::RegisterLuaClass(state, manager);
    // The general augmentation precedes the specialised ones; a new class belongs below the one it
    // derives from.
    LuaControlAugmentation::RegisterLuaClass(state);
    LuaDragAugmentation::RegisterLuaClass(state);
    LuaSaveRectAugmentation::RegisterLuaClass(state);
    // The one use of clickSound; a null is handed through untested.
    LuaButtonSoundAugmentation::RegisterLuaClass(state, clickSound);
    LuaPopupAugmentation::RegisterLuaClass(state);
    LuaTooltipAugmentation::RegisterLuaClass(state);
    LuaStandardTextTooltipAugmentation::RegisterLuaClass(state);
    LuaExtendedTextTooltipAugmentation::RegisterLuaClass(state);
    LuaFrameAugmentation::RegisterLuaClass(state);
    LuaBrickPaletteControl::RegisterLuaClass(state);
    // The kit's classes derive from the control and button classes above.
    RegisterLuaKitBindings(state, manager, layoutRoot);
}

} // namespace VARO
