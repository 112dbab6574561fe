#pragma once

#include "Base/BasicArray.h"
#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickPaletteControl;

// Writes every bag of the palette the brick palette control shows as a bag file
// "SavedPalettes/<name>.paxml" in the user data folder, replacing earlier files of that
// name. Always enabled. Bags that cannot be written are named to the user once the others
// are written.
class SavePalettesCommand : public Command
{
public:
    explicit SavePalettesCommand(BrickPaletteControl* control);
    ~SavePalettesCommand() override;

    void Do() override;

    // The file name for a bag: its folder's name, else its own name, made one harmless path
    // component and told apart (without case) from the names already in `taken`, which it
    // joins.
    static String MakeFileName(const BrickPalette::Bag& bag, BasicArray<String>& taken);

private:
    static void ReportFailures(const BasicArray<String>& failed);

    RefPointer<BrickPaletteControl> control;
};

} // namespace VARO
