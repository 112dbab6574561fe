#include "Connectivity/ModelIO/ModelLoaderAbstract.h"

#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Connectivity/ModelIO/ModelLoaderLDraw.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML2.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML3.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML4.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

namespace {

// Versions 5 and 4 give up on a document of another version or on text that is no XML;
// any other failure means the file is theirs, but broken.
bool IsOfAnotherFormat(const ModelLoader& reader)
{
    return (reader.GetErrorFlags() & (ModelLoader::versionError | ModelLoader::parserError)) != 0;
}

} // namespace

ModelLoaderAbstract::ModelLoaderAbstract(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderAbstract::~ModelLoaderAbstract() = default;

bool ModelLoaderAbstract::Read(const AString& data, StorageScene2& target, u32 options)
{
    ResetErrors();
    decidingAttempt = NoAttempt;
    target.Clear();

    {
        RefPointer<ModelLoaderQBZML5> reader(new ModelLoaderQBZML5(brickDatabase));
        if (reader->Read(data, target, options))
            return Accept(QBZML5Attempt);
        if (!IsOfAnotherFormat(*reader))
            return Refuse(QBZML5Attempt, *reader);
    }
    {
        RefPointer<ModelLoaderQBZML4> reader(new ModelLoaderQBZML4());
        if (reader->Read(data, target, options))
            return Accept(QBZML4Attempt);
        if (!IsOfAnotherFormat(*reader))
            return Refuse(QBZML4Attempt, *reader);
    }
    // Versions 3 and 2 share their elements; only a root of the reader's own version
    // makes a failure theirs.
    {
        RefPointer<ModelLoaderQBZML3> reader(new ModelLoaderQBZML3(brickDatabase));
        if (reader->Read(data, target, options))
            return Accept(QBZML3Attempt);
        if (reader->IsRootMatched())
            return Refuse(QBZML3Attempt, *reader);
    }
    {
        RefPointer<ModelLoaderQBZML2> reader(new ModelLoaderQBZML2());
        if (reader->Read(data, target, options))
            return Accept(QBZML2Attempt);
        if (reader->IsRootMatched())
            return Refuse(QBZML2Attempt, *reader);
    }
    // LDraw is the last word: text in which no line is an LDraw statement is no model.
    RefPointer<ModelLoaderLDraw> reader(new ModelLoaderLDraw());
    if (reader->Read(data, target, options))
        return Accept(LDrawAttempt);
    return Refuse(LDrawAttempt, *reader);
}

bool ModelLoaderAbstract::Accept(u32 attempt)
{
    decidingAttempt = attempt;
    return true;
}

bool ModelLoaderAbstract::Refuse(u32 attempt, const ModelLoader& reader)
{
    decidingAttempt = attempt;
    // The records are shared, not copied: they never change once recorded.
    for (const RefPointer<Error>& record : reader.GetErrors())
        RecordError(record.Get());
    return false;
}

} // namespace VARO
