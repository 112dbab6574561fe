#pragma once

#include "ModelIO/ModelLoaderStorageScene.h"

namespace VARO {

class QBZMLDocumentReader;

// The part of reading a QBZML version 2, 3 or 4 document that the versions share once
// their QBZMLDocumentReader has parsed it: the reader's problems become this loader's, and
// a document that did not parse or held no root fails with a record that says why.
class QBZMLDocumentLoader : public ModelLoaderStorageScene
{
protected:
    // Takes over the reader's records, then records the parser error or the missing root
    // tag. True when the document was read without any problem.
    bool TakeOverRead(const QBZMLDocumentReader& reader, bool parsed);
    // Records a flex PartError unless every flexible element the reader met is complete.
    bool CheckFlexibleElements(const QBZMLDocumentReader& reader);
};

} // namespace VARO
