#pragma once

#include "ModelIO/QBZMLDocumentLoader.h"

namespace VARO {

// Reads a QBZML version 4 document into the old stored model tree in one pass over the
// parser's events, without a document tree: a stack of (start, end) handler pairs follows
// the nesting, and references resolve against what the document held before them. The
// tree is then converted into the caller's StorageScene2 (ModelLoaderStorageScene::Read).
class ModelLoaderQBZML4 : public QBZMLDocumentLoader
{
public:
    ModelLoaderQBZML4();
    ~ModelLoaderQBZML4() override;

    // True when the document was read without any problem and every flexible element has
    // all its control points, in one assembly or in none (else a PartError of detail flex).
    bool ReadStorageScene(const AString& text, StorageScene& scene, u32 options) override;

private:
    class Context;
};

} // namespace VARO
