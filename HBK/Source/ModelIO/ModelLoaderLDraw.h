#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelLoaderStorageScene.h"

namespace VARO {

class BrickDatabase;

// Reads an LDraw model (".ldr", or ".mpd" with "0 FILE" sections) through the LDraw mapping
// file: every type-1 line becomes a part, or the parts of an assembly, of one rigid in one
// model; "0 CLEAR" starts that rigid again. Parts that LDraw lists one by one are gathered
// into the assemblies they make up, where they stand together as the assembly puts them;
// a part that hangs on another by a joint of the mapping may stand turned about that joint
// (an arm raised at the shoulder): it keeps the turn its joint allows, is moved to the
// nearest pose it allows otherwise, and the moved parts are counted (GetReposedCount).
// File names compare without case, assemblies' and their parts' names included. A
// line of an MPD that names one of the document's own sections places that section's lines,
// nested as often as the document nests them.
//
// A name the mapping lacks that is a name of the mapping, "p" and a pattern code of letters
// and digits is LDraw's name of a printed part: it opens as the plain part (or assembly)
// would, without its print. A part that reaches the top of the file in LDraw's main colour,
// which means the viewer's own colour there, opens in the default colour when the mapping
// gives that colour no material. A line that names an assembly colours the parts the
// assembly keeps in the main colour with its own colour, as LDraw draws a shortcut file's
// parts; a part left so in a colour the mapping lacks opens in the default colour too. All
// of these are counted for the load's report.
//
// Parts the reader cannot make (no mapping, no complete assembly, a line it cannot read)
// are left out and counted, and a bound that stops the placing marks the read truncated:
// both reach the converted tree for the load's report. A part that the library holds only
// inside an assembly, found without the rest of it, is left out and also counted as such,
// whatever name the file gives it.
//
// A line gives a part one colour and one placement. With a brick database, the converted
// parts get what their designs ask for beyond that: a material for every decoration
// surface, and a flexible part the bones of its rest shape.
class ModelLoaderLDraw : public ModelLoaderStorageScene
{
public:
    // What a line's part opened without: its print, its own colour.
    struct OpenedWithout
    {
        bool print = false;
        bool ownColour = false;
    };

    // A finished part that waits to be grouped into an assembly.
    struct AssemblyBagItem
    {
        RefPointer<StorageScene::Part> part;
        String name;
        bool taken = false;
        // Filed under the name of an assembly part of its design, its own name being
        // another (a former name): alone, it stays a part of its own.
        bool byDesign = false;
        // A name that also stands for a whole assembly (LDraw moved the part's old file to
        // the assembly's): alone, the line opens as that assembly, placed by its own numbers.
        const LdrawMapXMLLoader::Assembly* shortcut = nullptr;
        Matrix3D lineMatrix;
        String lineName;
        u32 lineColour = 0;
        OpenedWithout without;
    };

    // The assemblies that hold a part of each LDraw name, in key order, with every index of a
    // part of that name.
    struct AssemblyPartEntry
    {
        const LdrawMapXMLLoader::Assembly* assembly;
        u32 partIndex;
    };
    using AssemblyPartIndex =
        BasicMap<String, BasicArray<AssemblyPartEntry>, StringCaseInsensitiveLess<String>>;

    // Line kinds of GetLineType.
    static constexpr u32 ClearLine = 0;
    static constexpr u32 PartLine = 1;
    static constexpr u32 OtherLine = 2;

    // Bounds against hostile documents: sections nested deeper than this, and part lines
    // placed beyond this number (a section may be placed many times), are left out with a
    // record. What sections place inside other sections has a bound of its own: a few
    // lines that fan out level by level would otherwise make a model of copies that no
    // real document holds.
    static constexpr u32 MaximumSubmodelDepth = 64;
    static constexpr u32 MaximumPlacedParts = 100000;
    static constexpr u32 MaximumExpandedParts = 25000;
    // Sections beyond this number are left out; unreadable lines beyond this number are
    // counted in one last record instead of one record each.
    static constexpr u32 MaximumSections = 10000;
    static constexpr u32 MaximumLineRecords = 100;
    // How far, in model units, the parts listed for one assembly may stand from where the
    // assembly puts them (the reference point, or for a jointed part its joint's point, each
    // of them implies).
    static constexpr float AssemblyPlacementTolerance = 0.1f;

    // The database (may be null) completes the parts; when not null it must outlive the
    // loader.
    explicit ModelLoaderLDraw(BrickDatabase* database = nullptr);
    ~ModelLoaderLDraw() override;

    // Reads as every older format does, then completes the bricks the read added.
    bool Read(const AString& data, StorageScene2& target, u32 options) override;

    // True with one model of one rigid. False, with a record, when the mapping file cannot
    // be loaded (miscError) or when no line of the text is an LDraw statement (ContentError
    // "empty"): text of another kind is no model.
    bool ReadStorageScene(const AString& data, StorageScene& scene, u32 options) override;

    bool LoadMapping();
    // Takes the text over: its line ends are made one kind in place.
    bool Parse(String text, StorageScene& scene);

    static void GetLineType(const String& line, u32& type, String& rest);
    // False for fewer than 14 fields or a colour without decimal digits. `name` is the 14th
    // field, `fullName` everything from it to the end of the line (trimmed).
    static bool ParsePartLine(const String& rest, u32& colour, Matrix3D& matrix, String& name,
                              String& fullName);
    bool FillPart(StorageScene::Part& part, u32 colour, const Matrix3D& matrix, const String& idName,
                  const String& transformationName);
    bool GetMaterial(u32 colour, u32& material);
    bool GetTransformation(const Matrix3D& matrix, Matrix3D& transformation, const String& name);

    // The reason the last part was left out, or the mapping file not loaded.
    const String& GetLastError() const { return lastError; }

    const LdrawMapXMLLoader::BrickMap& GetBrickMap() const { return brickMap; }
    const LdrawMapXMLLoader::MaterialMap& GetMaterialMap() const { return materialMap; }
    const LdrawMapXMLLoader::TransformationMap& GetTransformationMap() const { return transformationMap; }
    const LdrawMapXMLLoader::AssemblyMap& GetAssemblyMap() const { return assemblyMap; }

private:
    struct Line;
    struct Section;
    class Reading;

    void IndexAssemblyParts();
    const String* FormerAssemblyPartName(const String& name) const;
    bool IsMappingName(const String& name) const;
    // The plain name of a printed part's name (the name without "p" and its pattern code)
    // when that is a name of the mapping.
    bool PlainNameOfPrint(const String& name, String& plain) const;
    void CountOpenedWithout(const OpenedWithout& without);
    void AcceptPartLine(u32 colour, const Matrix3D& matrix, const String& lineName);
    // The colour an assembly's part takes from the line that places the assembly; the
    // default colour, with `defaulted` set, where the mapping lacks that colour.
    u32 AssemblyPartColour(u32 partColour, u32 lineColour, bool& defaulted) const;
    // False when none of the assembly's parts could be made.
    bool ExpandAssembly(const LdrawMapXMLLoader::Assembly& assembly, const Matrix3D& matrix,
                        const String& name, u32 lineColour);
    // Whether a part of an assembly's design may stand alone: the database holds the design
    // as a brick of its own. Without a database, a part under another name than the
    // assembly's (`byDesign`) may.
    bool StandsAlone(u32 designID, bool byDesign) const;
    void GroupBag();
    void CompleteParts(StorageScene2& target, u32 firstBrick) const;

    BrickDatabase* brickDatabase;
    LdrawMapXMLLoader::BrickMap brickMap;
    LdrawMapXMLLoader::MaterialMap materialMap;
    LdrawMapXMLLoader::TransformationMap transformationMap;
    LdrawMapXMLLoader::AssemblyMap assemblyMap;
    String lastError;

    // Valid during one parse.
    AssemblyPartIndex assemblyPartIndex;
    // The first assembly part name, in key order, of each design that assemblies hold.
    BasicMap<u32, String> assemblyPartNameByDesign;
    RefPointer<StorageScene::Rigid> currentRigid;
    BasicArray<AssemblyBagItem> bag;
};

} // namespace VARO
