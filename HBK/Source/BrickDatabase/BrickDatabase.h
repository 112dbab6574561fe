#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "BrickDatabase/MaterialManual.h"
#include "BrickDatabase/RigidDesignList.h"
#include "BrickDatabase/StoredModelReader.h"
#include "BrickDatabase/StoredModelView.h"

namespace VARO {

class BrickGeometry;
class Directory;
class File;
class Path;
class Primitive;

// Every brick the program knows, read once from the unpacked database folder and then
// only read, without locks, from any thread. Bricks are looked up by design ID.
class BrickDatabase : public virtual Object
{
public:
    // Largest primitive file read; a larger one is left out.
    static constexpr u32 MaximumPrimitiveFileSize = 64u << 20;

    struct Part
    {
        u32 designID = 0;
        // One per bone of the part, in bone order.
        BasicArray<Matrix3D> boneTransforms;
    };

    // How one part of an assembly is aligned with a reference part.
    struct AssemblyPartMapping
    {
        u32 referenceIndex = 0;
        Vector3 referenceOffset;
        u32 partIndex = 0;
        u32 remaining = 0;
        Vector3 offset;
    };

    struct Brick
    {
        Brick();

        // The localised design name: "designname_" + the preferred language, else
        // "designname", else empty.
        String GetDesignName() const;

        u32 designID = 0;
        BasicArray<Part> parts;
        Matrix3D defaultOrientation;
        // x = latitude, y = longitude, radians.
        Vector2 defaultCamera;
        BasicMap<String, String, Less<String>> keyValues;
        BasicArray<AssemblyPartMapping> assemblyPartMappings;
    };

    using DecorationMapping = BasicMultimap<Pair<u32, u32>, u32, Less<Pair<u32, u32>>>;
    using ModelReaders = BasicArray<RefPointer<StoredModelReader>>;

    // Where the parts of one design stand in an assembly's sorted part list, while the
    // assembly's part maps are read.
    struct DesignIndex
    {
        u32 first = 0;
        // The next part of the design still to be mapped.
        u32 next = 0;
        // How many of its parts are not mapped yet.
        u32 count = 0;
    };
    using DesignIndexTable = BasicMap<u32, DesignIndex, Less<u32>>;

    // Why a stored brick does not match the database.
    enum class BrickValidation
    {
        Valid,
        UnknownDesign,
        UnknownPart,
        PartCountDiffers,
        PartsDoNotMatch,
        NotAligned,
    };

    // Largest assembly file read; a larger one is left out.
    static constexpr u32 MaximumAssemblyFileSize = 16u << 20;

    class LoadXMLOperation;

    // directory is the unpacked database folder; it must not be null.
    explicit BrickDatabase(Directory* directory);
    ~BrickDatabase() override;
    BrickDatabase(const BrickDatabase&) = delete;
    BrickDatabase& operator=(const BrickDatabase&) = delete;

    // Reads the primitives (parsed in parallel), then the assemblies when loadAssemblies
    // (each file read by the first of modelReaders that accepts it), then the decorations
    // unless definitionsOnly. False only when the folder "Primitives" does not open.
    bool Load(bool definitionsOnly, bool loadAssemblies, const ModelReaders& modelReaders = ModelReaders());

    const Version& GetBrickSetVersion() const { return brickSetVersion; }
    // The database's root folder, where the files beside the bricks lie.
    Directory* GetDirectory() const { return directory.Get(); }
    Primitive* GetPrimitive(u32 designID) const;
    const Brick* GetBrick(u32 designID) const;
    String GetDesignName(u32 designID) const;
    void GetDesignIDs(BasicArray<u32>& out) const;
    const BasicMap<u32, u32, Less<u32>>& GetAliases() const { return aliases; }
    const BasicMap<u32, RefPointer<Primitive>, Less<u32>>& GetPrimitives() const { return primitives; }
    // The designs whose planar connections are always rigid; read by Load.
    const RigidDesignList& GetRigidDesigns() const { return rigidDesigns; }

    // Materials.
    const MaterialManual* GetMaterials() const { return materials.Get(); }
    bool GetMaterialProperties(u32 materialID, MaterialManual::Properties& out) const;
    bool GetMaterialType(u32 materialID, MaterialManual::MaterialType& out) const;
    bool HasMaterial(u32 materialID) const;
    bool IsMaterialTransparent(u32 materialID) const;
    bool IsMaterialRetired(u32 materialID) const;

    // Decorations.
    bool HasDecoration(u32 decorationID) const;
    bool GetDecorationImagePath(u32 decorationID, Path& out) const;
    bool HasDecorationSurface(u32 designID, u32 surface) const;
    const DecorationMapping& GetDecorationMapping() const { return decorationMapping; }

    // Brings a brick of a stored model into the form this database expects: canonical
    // design IDs, one material per surface, no more decorations than decoration surfaces,
    // the parts in the order of the design's record. Works on a copy: `brick` is changed
    // only when the result is Valid. Safe from several threads at once.
    BrickValidation ValidateBrick(StoredModelView::Brick& brick) const;
    static const char* GetValidationText(BrickValidation result);

    // Assemblies. Reads one "PartMap" record's attributes into a mapping of the next
    // unmapped part of its design; false, adding nothing, when the record names a design
    // the assembly lacks or one whose parts are all mapped.
    static bool ReadAssemblyPartMap(const BasicArray<StoredModelView::Attribute>& attributes, DesignIndexTable& designs,
                                    BasicArray<AssemblyPartMapping>& mappings);
    // Swaps into the mapped position the first part of the mapped design whose offset point
    // lies within 0.1 of the reference point. False when no part does, or when the mapping
    // names a part outside `parts` or one without bones.
    static bool AlignAssemblyPart(BasicArray<StoredModelView::Part>& parts, const AssemblyPartMapping& mapping);
    // True when every part the mapping names lies inside a list of `partCount` parts.
    static bool IsMappingInside(const AssemblyPartMapping& mapping, u32 partCount);

    // Brick meshes, read from the database on every call; null when the folder or file is
    // missing or the file is no brick geometry. The folder of level 0, the level the scene
    // asks for, stays open from the load on, so a query opens only its file.
    RefPointer<BrickGeometry> QueryMaterialGeometry(const Primitive* primitive, u32 levelOfDetail) const;
    RefPointer<BrickGeometry> QueryDecorationFaceGeometry(const Primitive* primitive, u32 face,
                                                          u32 levelOfDetail) const;

private:
    static constexpr u32 KeptLevelOfDetail = 0;
    // "Lod" and the level: the folder of a level's meshes inside "Primitives".
    static String GetGeometryFolderName(u32 levelOfDetail);

    // The first decimal number in a file name: 3001.xml and 3001b.xml both name design 3001.
    static bool GetNumberInName(const String& name, u32& number);

    void ReadInfo();
    // Reads every assembly file of the folder into a brick record and adds the designs of
    // their parts to `assemblyParts`.
    bool LoadAssemblies(const String& folderName, const ModelReaders& modelReaders,
                        BasicSet<u32, Less<u32>>& assemblyParts);
    void LoadAssembly(File& file, const ModelReaders& modelReaders, BasicSet<u32, Less<u32>>& assemblyParts);
    bool ReadAssemblyModel(File& file, const ModelReaders& modelReaders, StoredModelView& model) const;
    bool BuildAssemblyRecord(Brick& record, BasicArray<StoredModelView::Part>& parts,
                             const StoredModelView& model) const;
    void QueuePrimitiveFiles(class OperationQueue& queue,
                             BasicArray<RefPointer<LoadXMLOperation>>& operations);
    void MergePrimitives(BasicArray<RefPointer<LoadXMLOperation>>& operations);
    void StoreBrickRecords(const BasicArray<RefPointer<LoadXMLOperation>>& operations,
                           const BasicSet<u32, Less<u32>>& assemblyParts);
    void RegisterAliases(u32 designID, const BasicMap<String, String, Less<String>>& annotations);
    void ReadDecorations();
    void ReadDecorationImages();
    void ReadDecorationMapping();
    RefPointer<BrickGeometry> QueryGeometry(const Primitive* primitive, const String& suffix,
                                            u32 levelOfDetail) const;
    RefPointer<Directory> OpenGeometryFolder(u32 levelOfDetail) const;

    BasicMap<u32, Brick, Less<u32>> bricks;
    RefPointer<MaterialManual> materials;
    BasicMap<u32, String, Less<u32>> decorationImages;
    RefPointer<Directory> directory;
    RefPointer<Directory> primitivesDirectory;
    RefPointer<Directory> decorationsDirectory;
    Version brickSetVersion{0, 0, 0, 0};
    DecorationMapping decorationMapping;
    BasicMap<u32, u32, Less<u32>> aliases;
    BasicMap<u32, RefPointer<Primitive>, Less<u32>> primitives;
    RigidDesignList rigidDesigns;
    // "Lod0" inside "Primitives". An archive's folder keeps what it learnt of its entries
    // only while it is open: reopened for every query, it would walk its entries again.
    RefPointer<Directory> keptGeometryFolder;
};

} // namespace VARO
