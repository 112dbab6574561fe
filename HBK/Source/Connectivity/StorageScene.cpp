/*
 * Empties the older tree's lists, releasing the references they counted.
 */
#include "Connectivity/StorageScene.h"

namespace VARO {

void StorageScene::Clear()
{
    name.Clear();
    cameras.Clear();
    models.Clear();
    buildingInstructions.Clear();
    selections.Clear();
}

} // namespace VARO
