#pragma once

#include "Base/Command.h"

namespace VARO {

class EditMode;

// Folds the colour variants of each design in the brick palette into one item while it
// is toggled. Whoever triggers it toggles it first; the command only reads the state.
class HideMaterialsCommand : public Command
{
public:
    // The edit mode is not counted: it owns the command.
    explicit HideMaterialsCommand(EditMode* mode);

    void Do() override;

private:
    EditMode* editMode;
};

} // namespace VARO
