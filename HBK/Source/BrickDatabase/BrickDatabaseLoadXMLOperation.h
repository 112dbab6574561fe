#pragma once

#include "Base/AString.h"
#include "Base/Operation.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"

namespace VARO {

// Parses one primitive file on a thread of the operation queue. It touches only its own
// text, reader and primitive: never a file, never the database.
class BrickDatabase::LoadXMLOperation : public Operation
{
public:
    LoadXMLOperation(BrickDatabase* database, u32 designID, const String& fileName);

    bool Run() override;

    AString& GetText() { return text; }
    u32 GetDesignID() const { return designID; }
    const String& GetFileName() const { return fileName; }
    // Valid once the queue has run the operation. A primitive that parsed may still fail
    // for an index that lies outside the table it names.
    bool HasSucceeded() const { return succeeded; }
    bool HasParsed() const { return parsed; }
    // Which index of which table is wrong ("" when none is).
    const String& GetIndexProblem() const { return indexProblem; }
    Primitive* GetPrimitive() const { return primitive.Get(); }
    const PrimitiveReader& GetReader() const { return reader; }

private:
    AString text;
    RefPointer<Primitive> primitive;
    PrimitiveReader reader;
    u32 designID;
    String fileName;
    String indexProblem;
    bool parsed = false;
    bool succeeded = false;
};

} // namespace VARO
