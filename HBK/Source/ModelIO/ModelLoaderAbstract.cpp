#include "ModelIO/ModelLoaderAbstract.h"

#include "Base/ObjectFactory.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelLoaderQBZML2.h"
#include "ModelIO/ModelLoaderQBZML3.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

#include <cstring>
#include <typeinfo>

namespace VARO {

namespace {

// Versions 5 and 4 give up on a document of another version or on text that is no XML;
// any other failure means the file is theirs, but broken.
bool IsOfAnotherFormat(const ModelLoader& reader)
{
    return (reader.GetErrorFlags() & (ModelLoader::versionError | ModelLoader::parserError)) != 0;
}

bool HasVersionError(const ModelLoader& reader)
{
    return (reader.GetErrorFlags() & ModelLoader::versionError) != 0;
}

// The major version the file states, as the reader's version record saw it.
bool StatesMajorVersion(const ModelLoader& reader, u32 major)
{
    for (const RefPointer<ModelLoader::Error>& record : reader.GetErrors())
    {
        if (const auto* version = dynamic_cast<const ModelLoader::VersionError*>(record.Get()))
            return version->actual.major == major;
    }
    return false;
}

class TextScanner
{
public:
    explicit TextScanner(const AString& data) : at(data.GetData()), end(data.GetData() + data.GetLength()) {}

    bool AtEnd() const { return at == end; }

    bool Skip(const char* prefix)
    {
        const size_t length = std::strlen(prefix);
        if (static_cast<size_t>(end - at) < length || std::memcmp(at, prefix, length) != 0)
            return false;
        at += length;
        return true;
    }

    void SkipWhiteSpace()
    {
        while (at != end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n'))
            ++at;
    }

    // Moves past the next `terminator`; false (at the end) when there is none.
    bool SkipPast(const char* terminator)
    {
        const size_t length = std::strlen(terminator);
        for (; static_cast<size_t>(end - at) >= length; ++at)
        {
            if (std::memcmp(at, terminator, length) == 0)
            {
                at += length;
                return true;
            }
        }
        at = end;
        return false;
    }

    char Peek() const { return at != end ? *at : '\0'; }

private:
    const char* at;
    const char* end;
};

// Whether the document's first element is "QBZML": what comes before it (a byte-order
// mark, the declaration, comments, processing instructions, a document type) is skipped.
// A file cut off after the name still claims to be QBZML.
bool HasQBZMLRoot(const AString& data)
{
    TextScanner text(data);
    text.Skip("\xEF\xBB\xBF");
    for (;;)
    {
        text.SkipWhiteSpace();
        if (text.Skip("<?"))
        {
            if (!text.SkipPast("?>"))
                return false;
        }
        else if (text.Skip("<!--"))
        {
            if (!text.SkipPast("-->"))
                return false;
        }
        else if (text.Skip("<!"))
        {
            if (!text.SkipPast(">"))
                return false;
        }
        else
            break;
    }
    if (!text.Skip("<QBZML"))
        return false;
    const char next = text.Peek();
    return text.AtEnd() || next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' ||
           next == '/';
}

// Zip archives begin with a member's local header or, when empty, with the end record.
bool HasZipSignature(const AString& data)
{
    TextScanner bytes(data);
    return bytes.Skip("PK\x03\x04") || bytes.Skip("PK\x05\x06");
}

// Why the zip reader refuses the bytes; empty when they read as an archive.
String ArchiveRefusal(const AString& data)
{
    const String unreadable("the archive could not be read");
    RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    if (!factory)
        return unreadable;
    File::WrapArgs args;
    args.data = data.GetData();
    args.size = data.GetLength();
    const RefPointer<File> file = factory->Make<File>(&args);
    if (!file)
        return unreadable;
    const RefPointer<ZipStorageVolume> volume = Make<ZipStorageVolume>(file.Get(), Path());
    RefPointer<Directory> root(volume->Load(String("archive"), nullptr, false));
    if (root)
        return String();
    return volume->GetRefusal().IsRefused() ? volume->GetRefusal().GetReason() : unreadable;
}

} // namespace

ModelLoaderAbstract::ModelLoaderAbstract(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderAbstract::~ModelLoaderAbstract() = default;

bool ModelLoaderAbstract::Read(const AString& data, StorageScene2& target, u32 options)
{
    ResetErrors();
    decidingAttempt = NoAttempt;
    acceptedRecords.Clear();
    target.Clear();

    // Kept for a file that claims to be QBZML but that no version reads.
    RefPointer<ModelLoaderQBZML5> version5 = Make<ModelLoaderQBZML5>(brickDatabase);
    if (version5->Read(data, target, options))
        return Accept(QBZML5Attempt, *version5);
    if (!IsOfAnotherFormat(*version5))
        return Refuse(QBZML5Attempt, *version5);

    RefPointer<ModelLoaderQBZML4> version4 = Make<ModelLoaderQBZML4>();
    if (version4->Read(data, target, options))
        return Accept(QBZML4Attempt, *version4);
    if (!IsOfAnotherFormat(*version4))
        return Refuse(QBZML4Attempt, *version4);

    // Versions 3 and 2 share their elements; only a root of the reader's own version
    // makes a failure theirs.
    {
        RefPointer<ModelLoaderQBZML3> reader = Make<ModelLoaderQBZML3>(brickDatabase);
        if (reader->Read(data, target, options))
            return Accept(QBZML3Attempt, *reader);
        if (reader->IsRootMatched())
            return Refuse(QBZML3Attempt, *reader);
    }
    {
        RefPointer<ModelLoaderQBZML2> reader = Make<ModelLoaderQBZML2>();
        if (reader->Read(data, target, options))
            return Accept(QBZML2Attempt, *reader);
        if (reader->IsRootMatched())
            return Refuse(QBZML2Attempt, *reader);
    }

    // A file that says what it is gets the error of that format, not LDraw's verdict on
    // text that was never meant for it.
    if (HasQBZMLRoot(data))
    {
        target.Clear();
        return RefuseQBZML(*version5, *version4);
    }
    if (HasZipSignature(data))
    {
        target.Clear();
        return RefuseArchive(data);
    }

    // LDraw is the last word: text in which no line is an LDraw statement is no model.
    RefPointer<ModelLoaderLDraw> reader = Make<ModelLoaderLDraw>(brickDatabase);
    if (reader->Read(data, target, options))
        return Accept(LDrawAttempt, *reader);
    return Refuse(LDrawAttempt, *reader);
}

bool ModelLoaderAbstract::Accept(u32 attempt, const ModelLoader& reader)
{
    decidingAttempt = attempt;
    // Shared, as Refuse shares them: records never change once recorded.
    acceptedRecords = reader.GetErrors();
    return true;
}

u32 ModelLoaderAbstract::CountMisplacedBricks(const BasicArray<RefPointer<Error>>& records)
{
    u32 count = 0;
    for (const RefPointer<Error>& record : records)
    {
        const auto* brick = dynamic_cast<const BrickError*>(record.Get());
        count += brick && brick->detail == BrickError::badPlacement ? 1 : 0;
    }
    return count;
}

bool ModelLoaderAbstract::Refuse(u32 attempt, const ModelLoader& reader)
{
    decidingAttempt = attempt;
    // The records are shared, not copied: they never change once recorded.
    for (const RefPointer<Error>& record : reader.GetErrors())
        RecordError(record.Get());
    return false;
}

bool ModelLoaderAbstract::RefuseQBZML(const ModelLoader& version5, const ModelLoader& version4)
{
    // The reader of the file's version says what is broken (its parser's error); when
    // neither reads that version, the reader of the same major version, else the newest,
    // says which version it is.
    if (!HasVersionError(version5))
        return Refuse(QBZML5Attempt, version5);
    if (!HasVersionError(version4) || StatesMajorVersion(version4, 4))
        return Refuse(QBZML4Attempt, version4);
    return Refuse(QBZML5Attempt, version5);
}

bool ModelLoaderAbstract::RefuseArchive(const AString& data)
{
    decidingAttempt = ArchiveAttempt;
    const String refusal = ArchiveRefusal(data);
    String description;
    if (refusal.IsEmpty())
    {
        description = "The file is an archive, not a model";
    }
    else
    {
        description = "Could not read the archive: ";
        description.Append(refusal);
    }
    RecordError(new Error(miscError, description));
    return false;
}

} // namespace VARO
