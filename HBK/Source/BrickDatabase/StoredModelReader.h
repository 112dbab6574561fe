#pragma once

#include "Base/AString.h"
#include "Base/Object.h"
#include "BrickDatabase/StoredModelView.h"

namespace VARO {

// Reads one model format for the brick database, which sits below the model-file readers:
// the program hands the readers it knows to BrickDatabase::Load, which tries them in order
// on every assembly file.
class StoredModelReader : public Object
{
public:
    // Fills `model` (emptied first) from a whole model text; false when the text is not a
    // model of this reader's format.
    virtual bool Read(const AString& text, StoredModelView& model) = 0;
};

} // namespace VARO
