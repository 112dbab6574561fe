#include "BrickDatabase/BrickDatabaseLoadXMLOperation.h"

#include "BrickDatabase/PrimitiveIndexCheck.h"

namespace VARO {

BrickDatabase::LoadXMLOperation::LoadXMLOperation(BrickDatabase* database, u32 design,
                                                  const String& name)
    : primitive(new Primitive(database, design)), reader(primitive.Get()), designID(design), fileName(name)
{
}

bool BrickDatabase::LoadXMLOperation::Run()
{
    parsed = reader.Parse(text);
    text.Clear();
    // Filled here, while the primitive is still private to this operation, so that scenes
    // built later on several threads only ever read the lookups.
    if (parsed)
        primitive->FillFeatureLookups();
    succeeded = parsed && PrimitiveIndexCheck::Check(*primitive, indexProblem);
    return succeeded;
}

} // namespace VARO
