#pragma once

#include "Base/Command.h"

namespace VARO {

class EditMode;

// Takes the colour filter off the brick palette; nothing in the extended brand, where
// colours paint the palette instead of filtering it.
class RemoveMaterialFilterCommand : public Command
{
public:
    // The edit mode is not counted: it owns the command.
    explicit RemoveMaterialFilterCommand(EditMode* mode);

    void Do() override;

private:
    EditMode* editMode;
};

} // namespace VARO
