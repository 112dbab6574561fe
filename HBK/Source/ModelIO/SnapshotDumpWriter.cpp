/*
 * Hands a stored scene to a QBZML 5 saver made for that one call, and registers that function as
 * the scene's snapshot writer.
 */
#include "ModelIO/SnapshotDumpWriter.h"

#include "Base/RefPointer.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Connectivity/Scene.h"

namespace VARO {

bool WriteSnapshotDump(const StorageScene2& stored, const Path& path)
{
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    return saver->Save(path, stored);
}

void InstallSnapshotDumpWriter()
{
    Scene::SetSnapshotWriter(&WriteSnapshotDump);
}

} // namespace VARO
