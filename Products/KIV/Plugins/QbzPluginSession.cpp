#include "Plugins/QbzPluginSession.h"

#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/Zip/ZipStorageFactory.h"

#include <cstring>

namespace VARO {

QbzPluginSession::QbzPluginSession()
{
    // A damaged file ends the run with its exit code alone: file managers and indexers
    // read the output streams, so the readers' refusals are not traced there.
    if (RefPointer<TraceHook> trace = TraceHook::Get())
        trace->SetFlags(0);
    ready = RegisterMacOSXStorageFactory() && RegisterZipStorageFactory();
}

QbzPluginSession::~QbzPluginSession()
{
    if (ObjectRegistry* registry = ObjectRegistry::Get())
        registry->RemoveAll();
}

Path QbzPluginSession::PathFromNative(const char* nativePath)
{
    const String native = DecodeString(TextEncoding::UTF8, nativePath, static_cast<u32>(std::strlen(nativePath)));
    Path path;
    path.Append(Platform::NativePathToPath(native));
    return path;
}

} // namespace VARO
