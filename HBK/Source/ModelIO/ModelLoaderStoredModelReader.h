#pragma once

#include "Base/AString.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/StoredModelReader.h"
#include "BrickDatabase/StoredModelView.h"
#include "ModelIO/ModelLoader.h"

namespace VARO {

class StorageScene2;

// Lets the brick database, which sits below the model-file readers, read its assembly files
// through one of them.
class ModelLoaderStoredModelReader : public StoredModelReader
{
public:
    explicit ModelLoaderStoredModelReader(ModelLoader* modelLoader);

    bool Read(const AString& text, StoredModelView& model) override;

    // The readers that the program hands to BrickDatabase::Load, in the order they are
    // tried: the newest format first.
    static BrickDatabase::ModelReaders MakeModelReaders();

    // Copies the bricks, their parts and the meta records of a tree into `model`.
    static void CopyToView(const StorageScene2& scene, StoredModelView& model);

private:
    RefPointer<ModelLoader> loader;
};

} // namespace VARO
