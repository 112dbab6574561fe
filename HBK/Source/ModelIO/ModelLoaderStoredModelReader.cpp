/*
 * Adapts a model-file loader to the reader interface of the brick database: the loader fills a
 * temporary tree, and the bricks and meta records are copied from it into the view.
 */
#include "ModelIO/ModelLoaderStoredModelReader.h"

#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/StoredModelValidator.h"

namespace VARO {

ModelLoaderStoredModelReader::ModelLoaderStoredModelReader(ModelLoader* modelLoader) : loader(modelLoader) {}

bool ModelLoaderStoredModelReader::Read(const AString& text, StoredModelView& model)
{
    // Cleared first, so a failed read leaves an empty view instead of the former model.
    model.Clear();
    RefPointer<StorageScene2> scene = Make<StorageScene2>();
    // On false the tree is dropped, even if the loader had already put something into it.
    if (!loader->Read(text, *scene, 0))
        return false;
    CopyToView(*scene, model);
    return true;
}

BrickDatabase::ModelReaders ModelLoaderStoredModelReader::MakeModelReaders()
{
    BrickDatabase::ModelReaders readers;
    // The reader's RefPointer takes over the new loader, so nothing here deletes it.
    readers.Append(Make<ModelLoaderStoredModelReader>(new ModelLoaderQBZML5()));
    readers.Append(Make<ModelLoaderStoredModelReader>(new ModelLoaderQBZML4()));
    return readers;
}

void ModelLoaderStoredModelReader::CopyToView(const StorageScene2& scene, StoredModelView& model)
{
    // Needed although Read has cleared the view, because other callers may pass a filled one.
    model.Clear();
    for (const RefPointer<StorageScene2::Brick>& brick : scene.bricks)
        model.bricks.Append(StoredModelValidator::CopyToView(*brick));
    for (const StorageScene2::Meta& meta : scene.metas)
    {
        StoredModelView::Meta copy;
        copy.name = meta.name;
        for (const StorageScene2::Attribute& attribute : meta.attributes)
            copy.attributes.Append(StoredModelView::Attribute{attribute.key, attribute.value});
        model.metas.Append(copy);
    }
}

} // namespace VARO
