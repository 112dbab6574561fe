/*
 * Turns numbers into attribute text, and empties the tree or tells whether it holds anything.
 */
#include "Connectivity/StorageScene2.h"

namespace VARO {

void StorageScene2::Meta::AddAttribute(const String& key, u32 number)
{
    String text;
    text.Append(number);
    attributes.Append(Attribute{key, text});
}

void StorageScene2::Clear()
{
    name.Clear();
    camera = nullptr;
    buildingInstructions.Clear();
    groupSystems.Clear();
    rigidSystems.Clear();
    bricks.Clear();
    cameras.Clear();
    metas.Clear();
    behaviors.Clear();
    loadCounts = ModelLoadCounts();
}

// loadCounts takes no part in the test, so a tree whose reader only counted omissions is still
// empty; Clear resets the counts as well.
bool StorageScene2::IsEmpty() const
{
    return name.IsEmpty() && cameras.IsEmpty() && bricks.IsEmpty() && rigidSystems.IsEmpty() &&
           groupSystems.IsEmpty() && buildingInstructions.IsEmpty() && metas.IsEmpty() && camera.IsNull() &&
           behaviors.IsEmpty();
}

} // namespace VARO
