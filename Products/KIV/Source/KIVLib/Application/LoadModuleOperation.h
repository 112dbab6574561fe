#pragma once

#include "Base/AString.h"
#include "Base/Operation.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class BrickDatabase;

// Parses one model file, read into `text` on the main thread, on a worker of an operation
// queue. Only the operation refers to its scene until the queue has finished.
class LoadModuleOperation : public Operation
{
public:
    // `fullPath` names the file in messages and lets a library group find it again.
    LoadModuleOperation(const String& fullPath, BrickDatabase* database);

    bool Run() override;

    AString text;
    String name;
    // Null until the operation has run.
    RefPointer<StorageScene2> scene;
    // True when the model was read, also with errors that leave it usable.
    bool parsed = false;

private:
    BrickDatabase* brickDatabase;
};

} // namespace VARO
