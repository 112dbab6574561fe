#pragma once

#include "ModelIO/QBZMLDocumentLoader.h"

namespace VARO {

// Reads a QBZML version 2 document into the old stored model tree, then converts it
// (ModelLoaderStorageScene::Read). Version 2 reads like version 3 except for its parts:
// they carry no reference ID, and their flexible-element and multi-part attributes
// become flex and assembly records. No design is changed, so no database is needed.
class ModelLoaderQBZML2 : public QBZMLDocumentLoader
{
public:
    ModelLoaderQBZML2();
    ~ModelLoaderQBZML2() override;

    // True when the document was read without any problem and every flexible element has
    // all its control points, in one assembly or in none (else a PartError of detail flex).
    bool ReadStorageScene(const AString& text, StorageScene& scene, u32 options) override;

    // True when the last read met a root "QBZML" of version 2.0: the file is of this
    // version, whatever else went wrong.
    bool IsRootMatched() const { return rootMatched; }

private:
    class Context;

    bool rootMatched = false;
};

} // namespace VARO
