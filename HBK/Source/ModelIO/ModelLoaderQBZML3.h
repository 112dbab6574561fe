#pragma once

#include "ModelIO/QBZMLDocumentLoader.h"

namespace VARO {

class BrickDatabase;

// Reads a QBZML version 3 document into the old stored model tree, then converts it
// (ModelLoaderStorageScene::Read). Parts of some designs that version 3 stored in an
// outdated way are brought up to date: renumbered, turned, given their companion parts,
// rebuilt from the database's assembly definition, or merged in pairs into one assembly.
class ModelLoaderQBZML3 : public QBZMLDocumentLoader
{
public:
    // The database gives the assembly definitions; it may be null, and must outlive the
    // reader otherwise.
    explicit ModelLoaderQBZML3(BrickDatabase* database);
    ~ModelLoaderQBZML3() override;

    // True when the document was read without any problem. A part that needs an assembly
    // definition the database lacks is a PartError of detail assembly.
    bool ReadStorageScene(const AString& text, StorageScene& scene, u32 options) override;

    // True when the last read met a root "QBZML" of version 3.0: the file is of this
    // version, whatever else went wrong.
    bool IsRootMatched() const { return rootMatched; }

private:
    class Context;

    BrickDatabase* brickDatabase;
    bool rootMatched = false;
};

} // namespace VARO
