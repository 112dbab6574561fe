#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicDeque.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "BrickDatabase/AxisAngleTransformation.h"
#include "Connectivity/ModelIO/ModelLoader.h"
#include "Connectivity/StorageScene.h"
#include "Resources/ExpatParser.h"

namespace VARO {

// Reads the element grammar that QBZML versions 3 and 2 share into the old stored model
// tree, in one pass over the parser's events: a stack of (start, end) handler pairs
// follows the nesting. Meta records, models, groups, joints and the materials and
// decorations of parts are read here; each version reads its "Part" elements itself.
// Cameras, building instructions and item numbers are not part of these versions.
class QBZML3DocumentReader : private ExpatParser::Handler
{
public:
    // Reference numbers of this value count as absent.
    static constexpr u32 Absent = 0xFFFFFFFF;

    QBZML3DocumentReader(StorageScene& target, u32 loadOptions, const Version& expectedVersion);
    virtual ~QBZML3DocumentReader();
    QBZML3DocumentReader(const QBZML3DocumentReader&) = delete;
    QBZML3DocumentReader& operator=(const QBZML3DocumentReader&) = delete;

    // Parses the whole text. False when it is not well-formed XML; a root of another
    // version ends the parse early and is no parse failure (its VersionError is recorded).
    bool Parse(const AString& text);
    // True once a root element "QBZML" was met, of whatever version.
    bool IsRootFound() const { return rootFound; }
    // True once a root element "QBZML" of the expected version was met.
    bool IsRootMatched() const { return rootMatched; }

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

    // Called for each "Part" child of a group. An implementation either reads the part's
    // children with ReadPartChildren or skips them with SkipChildren; when it does neither,
    // the children are read as children of the group.
    virtual void ReadPart(const char** attributes) = 0;

    // Reads the attributes into `part` (design, materials, name) and `read` (the rest).
    static void ReadPartAttributes(const char** attributes, StorageScene::Part& part, PartAttributes& read);
    void ReadPartChildren(StorageScene::Part& part);
    void SkipChildren();

    // The record of the enclosing elements; a part is only read inside a group.
    StorageScene& GetScene() { return scene; }
    StorageScene::Rigid& CurrentGroup() { return *scene.models.GetLast().rigids.GetLast(); }

private:
    using StartHandler = void (QBZML3DocumentReader::*)(const char* name, const char** attributes);
    using EndHandler = void (QBZML3DocumentReader::*)(const char* name);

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

    void PushHandlers(StartHandler start, EndHandler end, const char* element = "");
    void PopHandlers();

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
    void OnSkipStart(const char* name, const char** attributes);
    void OnSkipEnd(const char* name);
    // Pops at the end tag of the element that pushed the pair; ignores other end tags.
    void OnElementEnd(const char* name);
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
    BasicDeque<Handlers> handlers;
    BasicArray<RefPointer<ModelLoader::Error>> records;
};

} // namespace VARO
