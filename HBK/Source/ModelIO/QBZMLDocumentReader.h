#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicDeque.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "BrickDatabase/AxisAngleTransformation.h"
#include "ModelIO/ModelLoader.h"
#include "Connectivity/StorageScene.h"
#include "Resources/ExpatParser.h"

namespace VARO {

// Reads the element grammar that QBZML versions 2, 3 and 4 share into the old stored model
// tree, in one pass over the parser's events: a stack of (start, end) handler pairs
// follows the nesting. Meta records, models, groups, joints and the materials and
// decorations of parts are read here; each version reads its "Part" elements itself and
// may read further children of the root, of "Meta" entries and of "Scene".
class QBZMLDocumentReader : private ExpatParser::Handler
{
public:
    // Reference numbers of this value count as absent.
    static constexpr u32 Absent = 0xFFFFFFFF;

    QBZMLDocumentReader(StorageScene& target, u32 loadOptions, const Version& expectedVersion);
    virtual ~QBZMLDocumentReader();
    QBZMLDocumentReader(const QBZMLDocumentReader&) = delete;
    QBZMLDocumentReader& operator=(const QBZMLDocumentReader&) = delete;

    // Parses the whole text. False when it is not well-formed XML; a root of another
    // version ends the parse early and is no parse failure (its VersionError is recorded).
    bool Parse(const AString& text);
    // True once a root element "QBZML" was met, of whatever version.
    bool IsRootFound() const { return rootFound; }
    // True once a root element "QBZML" of the expected version was met.
    bool IsRootMatched() const { return rootMatched; }
    // Every flexible element has a part for each control point up to its highest, all in
    // the assembly of the first or all in none.
    bool CheckFlexibleElements() const;

    // The problems met, in document order, for the loader to take over.
    const BasicArray<RefPointer<ModelLoader::Error>>& GetRecords() const { return records; }
    void Record(ModelLoader::Error* record);

protected:
    // The attributes of a part that both versions read alike.
    struct PartAttributes
    {
        u32 refID = Absent;
        u32 flexRefID = Absent;
        u32 controlPoint = Absent;
        u32 assemblyRefID = Absent;
        u32 assemblyID = 0;
        AxisAngleTransformation placement;
    };

    using StartHandler = void (QBZMLDocumentReader::*)(const char* name, const char** attributes);
    using EndHandler = void (QBZMLDocumentReader::*)(const char* name);

    // Called for each "Part" child of a group. An implementation either reads the part's
    // children with ReadPartChildren or skips them with SkipChildren; when it does neither,
    // the children are read as children of the group.
    virtual void ReadPart(const char** attributes) = 0;
    // Called for a child of the root other than "Meta" and "Scene"; false skips it.
    virtual bool ReadDocumentChild(const char* name, const char** attributes);
    // Called with the attributes of "Scene" before its children are read.
    virtual void ReadSceneAttributes(const char** attributes);
    // Called with the name and attributes of each "Meta" entry.
    virtual void ReadMetaEntryAttributes(const char* entryName, const char** attributes);

    // The value parsing every version shares.
    static bool Is(const char* name, const char* expected);
    static u32 ReadNumber(const char* value);
    // A value that is not finite leaves the target as it was: a model holds no infinite or
    // undefined coordinates.
    static void ReadFloat(const char* value, float& target);
    static String ReadText(const char* value);
    // Ignores a name that is not one of the transformation attributes, and a value that is
    // not finite.
    static void ReadTransformation(AxisAngleTransformation& placement, const char* name, const char* value);

    // The handlers of a derived reader work on the same object, so its member functions
    // stand in for the base's.
    template <class StartReader, class EndReader>
    void PushHandlers(void (StartReader::*start)(const char*, const char**), void (EndReader::*end)(const char*),
                      const char* element = "")
    {
        handlers.Append(Handlers{static_cast<StartHandler>(start), static_cast<EndHandler>(end), element});
    }
    void PopHandlers();
    void OnSkipStart(const char* name, const char** attributes);
    void OnSkipEnd(const char* name);
    // Pops at the end tag of the element that pushed the pair; ignores other end tags.
    void OnElementEnd(const char* name);

    // The problem, if any, with a part's flexible-element and multi-part attributes when
    // both must come in pairs (else Absent).
    static u32 FindLinkProblem(const PartAttributes& read);
    // Links the part into the flexible element and multi-part element its attributes name.
    void AttachToFlex(StorageScene::Part& part, u32 flexRefID, u32 controlPoint);
    void AttachToAssembly(StorageScene::Part& part, u32 assemblyRefID, u32 assemblyID);

    // Reads the attributes into `part` (design, materials, name) and `read` (the rest).
    static void ReadPartAttributes(const char** attributes, StorageScene::Part& part, PartAttributes& read);
    void ReadPartChildren(StorageScene::Part& part);
    void SkipChildren();

    // The record of the enclosing elements; a part is only read inside a group.
    StorageScene& GetScene() { return scene; }
    StorageScene::Rigid& CurrentGroup() { return *scene.models.GetLast().rigids.GetLast(); }
    u32 GetOptions() const { return options; }

private:
    // An element whose children are being read: who reads them and who reads its end.
    struct Handlers
    {
        StartHandler start;
        EndHandler end;
        // The element that pushed the pair; end handlers that test names compare with it.
        const char* element;
    };

    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char* bytes, int length) override;

    void OnRootStart(const char* name, const char** attributes);
    void OnRootEnd(const char*) {}
    void OnQBZMLChildStart(const char* name, const char** attributes);
    void OnMetaChildStart(const char* name, const char** attributes);
    void OnMetaEntryChildStart(const char* name, const char** attributes);
    void OnMetaEntryEnd(const char* name);
    void OnSceneChildStart(const char* name, const char** attributes);
    void OnModelChildStart(const char* name, const char** attributes);
    void OnGroupChildStart(const char* name, const char** attributes);
    void OnPartChildStart(const char* name, const char** attributes);
    void OnJointChildStart(const char* name, const char** attributes);
    void OnJointEnd(const char* name);
    void OnPartEnd(const char* name);

    void ReadGroup(const char** attributes);
    void ReadJoint(const char** attributes);
    void ReadGroupRef(const char** attributes);
    void ReadSubMaterial(const char** attributes);
    void ReadDecoration(const char** attributes);

    StorageScene& scene;
    const u32 options;
    const Version expected;
    ExpatParser* parser = nullptr;
    bool rootFound = false;
    bool rootMatched = false;
    BasicMap<u32, StorageScene::Rigid*> groups;
    // The parts whose children are being read, innermost last.
    BasicDeque<RefPointer<StorageScene::Part>> openParts;
    BasicMap<u32, StorageScene::Assembly*> assemblies;
    BasicMap<u32, StorageScene::Flex*> flexes;
    BasicArray<StorageScene::Flex*> newFlexes;
    BasicDeque<Handlers> handlers;
    BasicArray<RefPointer<ModelLoader::Error>> records;
};

} // namespace VARO
