/*
 * Turns a brick catalog into files: a database folder, an LDraw mapping and a packed archive.
 * StartStorage has to succeed first, because folders are opened through RootDirectory.
 * WriteDatabase clears the folder, writes the small documents, checks the main groups, then writes
 * designs, decorations and assemblies; PackArchive can afterwards read such a folder back. Old
 * output is deleted and folders are prepared with std::filesystem, while file contents go through
 * the Storage classes. Failure comes back as false, and the public writers that take an error put
 * the reason there.
 */
#include "BrickLibrary/BrickLibraryWriter.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/MaterialTables.h"
#include "BrickDatabase/RigidDesignList.h"
#include "BrickLibrary/AssemblyFileWriter.h"
#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DecorationImages.h"
#include "BrickLibrary/LDrawMappingWriter.h"
#include "BrickLibrary/MainGroupDividerImages.h"
#include "BrickLibrary/MainGroupTable.h"
#include "BrickLibrary/MaterialNames.h"
#include "BrickLibrary/PatchBlockWriter.h"
#include "BrickLibrary/PrimitiveXMLWriter.h"
#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/RoundEdges.h"
#include "Resources/LocalizedTextTable.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace VARO {

namespace {

// The colours a palette offers today; every other built-in material counts as retired.
const u32 CurrentMaterialIDs[] = {1,   5,   21,  23,  24,  26,  28,  37,  38,  40,  41,  42,  43,  44,
                                  47,  48,  102, 106, 111, 119, 124, 126, 131, 135, 138, 140, 141, 143,
                                  148, 151, 154, 191, 192, 194, 199, 208, 212, 221, 222, 226, 268, 283,
                                  297, 308, 312, 315, 316, 321, 322, 323, 324, 325, 326};

// The UTF-8 bytes are handed over as the platform's native narrow encoding, without conversion.
std::filesystem::path NativeOf(const String& path)
{
    return std::filesystem::path(path.ToUTF8().GetData());
}

RefPointer<Directory> OpenNativeFolder(const String& nativePath, bool create)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(nativePath), create);
}

// True only when the file opened and all size bytes went out; a short write that itself reports
// success still counts as a failure, because done is compared with size.
bool WriteBytes(Directory* folder, const String& name, const void* data, u64 size)
{
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    u64 done = 0;
    return file && file->Write(size, data, &done) && done == size;
}

String Joined(const char* text, const String& path)
{
    String joined(text);
    joined += path;
    return joined;
}

// The reason a file-system call gave, after what was being done.
String Failed(const char* what, const String& path, const std::error_code& code)
{
    String message = Joined(what, path);
    message += ": ";
    message += code.message().c_str();
    return message;
}

// The number in decimal with the suffix behind it: 3068 and ".xml" give "3068.xml".
String NumberedName(u32 number, const char* suffix)
{
    String name;
    name.Append(number);
    name += suffix;
    return name;
}

String NumberText(u32 number)
{
    String text;
    text.Append(number);
    return text;
}

bool WriteDocument(Directory* folder, const char* name, const XMLDOM& document)
{
    AString text;
    return document.ToUTF8(text) && WriteBytes(folder, String(name), text.GetData(), text.GetLength());
}

// Appends an element named name to parent and returns it.
XMLDOMNode& AddElement(XMLDOMNode& parent, const char* name)
{
    RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    parent.AddChild(element.Get());
    // The local pointer ends here, so the returned reference is good only as long as parent holds
    // the element.
    return *element;
}

XMLDOM MakeInfo()
{
    XMLDOM document(String("Info"));
    AddElement(document, "Bricks")
        .SetAttribute(String("version"), String(BrickLibraryWriter::BrickSetVersion));
    return document;
}

XMLDOM MakeMaterials()
{
    XMLDOM document(String("Materials"));
    const BuiltInMaterial* materials = GetBuiltInMaterials();
    // The table comes as a bare pointer, so BuiltInMaterialCount is the only bound on this loop
    // and has to match the table's length.
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
    {
        const BuiltInMaterial& m = materials[i];
        XMLDOMNode& element = AddElement(document, "Material");
        element.SetAttribute(String("MatID"), NumberText(m.id));
        element.SetAttribute(String("Red"), NumberText(m.red));
        element.SetAttribute(String("Green"), NumberText(m.green));
        element.SetAttribute(String("Blue"), NumberText(m.blue));
        // An alpha of 255 is left out, so a reader has to take a missing Alpha as 255.
        if (m.alpha != 255)
            element.SetAttribute(String("Alpha"), NumberText(m.alpha));
        element.SetAttribute(String("MaterialType"), String(MaterialManual::GetMaterialTypeName(
                                                         static_cast<MaterialManual::MaterialType>(m.type))));
    }
    return document;
}

XMLDOM MakeCurrentMaterials()
{
    XMLDOM document(String("CurrentMaterials"));
    for (u32 id : CurrentMaterialIDs)
        AddElement(document, "Material").SetAttribute(String("MatID"), NumberText(id));
    return document;
}

XMLDOM MakeRigidDesigns(const BrickCatalog& catalog)
{
    XMLDOM document{String(RigidDesignList::RootElement)};
    for (u32 designID : catalog.GetRigidDesigns())
        AddElement(document, RigidDesignList::DesignElement)
            .SetAttribute(String(RigidDesignList::DesignIDAttribute), NumberText(designID));
    return document;
}

XMLDOM MakeDecorationMapping()
{
    XMLDOM document(String("DecorationMapping"));
    for (const DecorationImages::Mapping& m : DecorationImages::GetMappings())
    {
        XMLDOMNode& element = AddElement(document, "Mapping");
        element.SetAttribute(String("decorationID"), NumberText(m.decorationID));
        element.SetAttribute(String("designID"), NumberText(m.designID));
        element.SetAttribute(String("surfaceID"), NumberText(m.surfaceID));
    }
    return document;
}

// The mesh of one printable surface, as the design lays it on the part.
RefPointer<BrickGeometry> MakeDecorationGeometry(const DesignDecorationSurface& surface)
{
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    // The arrays are sized before they are filled; the flags ask for the normals and texture
    // points that the loop below writes. The surface's vertices and indices must already have been
    // filled from the part, as the quad alone gives no mesh.
    geometry->Allocate(surface.vertices.GetSize(), surface.indices.GetSize(),
                       BrickGeometry::HasNormals | BrickGeometry::HasTextureCoordinates);
    for (u32 i = 0; i < surface.vertices.GetSize(); ++i)
    {
        geometry->GetPositions()[i] = surface.vertices[i].position;
        geometry->GetNormals()[i] = surface.vertices[i].normal;
        geometry->GetTextureCoordinates()[i] = surface.vertices[i].texturePoint;
    }
    for (u32 i = 0; i < surface.indices.GetSize(); ++i)
        geometry->GetIndices()[i] = surface.indices[i];
    return geometry;
}

// Where a design point lies in a bone's own coordinates: the frame's turn undone, then its move.
Vector3 InBoneCoordinates(const DesignFrame& frame, const Vector3& point)
{
    // A frame turns first and moves second, so the inverse has to take off the move before it
    // undoes the turn.
    const Vector3 p = point - frame.translation;
    Vector3 axis = frame.axis;
    // Without a turn the move is all there is to undo, and a zero axis has no direction to
    // normalize.
    if (frame.degrees == 0.0f || axis.IsZero())
        return p;
    axis.Normalize();
    // The negated angle undoes the turn. For a frame made by AlongX at (2, 0, 0), degrees is -90,
    // so this is a quarter turn of +90 about z: the point (5, 0, 0) becomes (3, 0, 0) after the
    // move and (0, 3, 0) after the turn, 3 units along the bone's y axis.
    const float radians = -frame.degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Rodrigues' rotation formula, which holds only for an axis of unit length.
    return p * c + Cross(axis, p) * s + axis * (Dot(axis, p) * (1.0f - c));
}

// How far a point lies outside a box; 0 inside.
float DistanceOutside(const BoundingBox& box, const Vector3& point)
{
    // At most one of the outer two terms is positive when min is not above max. For a box from 0
    // to 2 and a point at 3 the terms are -3, 0 and 1, so the point is 1 outside on this axis.
    const float dx = std::max({box.min.x - point.x, 0.0f, point.x - box.max.x});
    const float dy = std::max({box.min.y - point.y, 0.0f, point.y - box.max.y});
    const float dz = std::max({box.min.z - point.z, 0.0f, point.z - box.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The bone whose outline holds the point, else the nearest; the first of equals, so a
// point on a joint goes with the bone ending there (both bones meet there anyway).
u32 OwningBone(const BrickDesign& design, const Vector3& point)
{
    // Without bones the answer would be 0, an index that names no bone; AddBoneWeights returns
    // before it gets here in that case.
    u32 best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (u32 b = 0; b < design.bones.GetSize(); ++b)
    {
        const DesignBone& bone = design.bones[b];
        // Each outline is in its own bone's coordinates, so the point is converted anew for every
        // bone before it is measured.
        const float distance = DistanceOutside(bone.outline, InBoneCoordinates(bone.frame, point));
        // The strict comparison is what keeps the earlier bone on a tie; with <= a point on a
        // joint would go to the later one.
        if (distance < bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}

// A flexible design's mesh follows its bones: every vertex gets a bone-weight record in the
// vertex block (a count, then bone index and weight pairs), here one bone at full weight.
bool AddBoneWeights(const BrickDesign& design, BrickGeometry& geometry)
{
    // A rigid design needs no weights: its geometry stays without a vertex block, and that counts
    // as success.
    if (design.bones.IsEmpty())
        return true;
    const u32 vertexCount = geometry.GetVertexCount();
    // Four bytes each for the count, the bone index and the weight. All records hold a single
    // pair, so they are equally long and vertex 3 starts at byte 36.
    constexpr u32 recordSize = 12;
    std::vector<u8> block(static_cast<size_t>(vertexCount) * recordSize);
    std::vector<u32> offsets(vertexCount);
    const float weight = 1.0f;
    const u32 count = 1;
    for (u32 v = 0; v < vertexCount; ++v)
    {
        const u32 bone = OwningBone(design, geometry.GetPositions()[v]);
        u8* record = block.data() + static_cast<size_t>(v) * recordSize;
        // The fields are copied as raw bytes in the machine's own byte order, at offsets 0, 4 and
        // 8.
        std::memcpy(record, &count, 4);
        std::memcpy(record + 4, &bone, 4);
        std::memcpy(record + 8, &weight, 4);
        // The offset table tells where each vertex's record begins, in bytes from the start of the
        // block.
        offsets[v] = v * recordSize;
    }
    return geometry.SetVertexBlock(block.data(), static_cast<u32>(block.size()), offsets.data());
}

// Every geometry carries its round-edge blocks, so the library loads with round edges on.
bool WriteGeometry(Directory* folder, const String& name, BrickGeometry* geometry)
{
    // This changes the geometry passed in and has to come before the write, so positions, weights
    // and extra blocks should be complete when this method is called.
    RoundEdges::Add(*geometry);
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    return file && geometry->Write(file.Get());
}

// "MaterialNames/<language>/localizedStrings.loc": the materials' names, which the program
// adds to its own texts when it opens the database.
bool WriteMaterialNames(Directory* database)
{
    // WriteDatabase does not create this folder beforehand, so both levels are opened with create
    // set.
    RefPointer<Directory> names = database->OpenDirectory(String("MaterialNames"), true);
    RefPointer<Directory> language =
        names ? names->OpenDirectory(String(MaterialNames::Language), true) : RefPointer<Directory>();
    AString table;
    // The order of the conditions matters: the table is filled by the second and written by the
    // third, which runs only if the second succeeded.
    return language && LocalizedTextTable::Write(MaterialNames::MakeTextEntries(), table) &&
           WriteBytes(language.Get(), String("localizedStrings.loc"), table.GetData(), table.GetLength());
}

} // namespace

bool BrickLibraryWriter::StartStorage()
{
    // The factories refuse a second registration, and another part of the process (a test's
    // fixture) may have registered them first: the storage is started once the native file
    // system's volume is mounted, whoever mounted it.
    [[maybe_unused]] static const bool registered = RegisterStorageFactories();
    return static_cast<bool>(RootDirectory::Get()->OpenDirectory(String("file"), false));
}

bool BrickLibraryWriter::WriteDatabase(const BrickCatalog& catalog, const String& nativeFolder, String& error)
{
    std::error_code code;
    // A folder that does not exist is no error here, so a first run passes; in an existing one
    // everything is deleted, including files that this class did not write.
    std::filesystem::remove_all(NativeOf(nativeFolder), code);
    if (code)
    {
        error = Failed("cannot remove the old database folder ", nativeFolder, code);
        return false;
    }
    for (const char* folder : {"Primitives/Lod0", "Decorations", "Assemblies", "MainGroupDividers"})
    {
        // Missing parents are created too, so "Primitives/Lod0" also makes "Primitives" and the
        // database folder itself, and a folder that is already there is no error.
        std::filesystem::create_directories(NativeOf(nativeFolder) / folder, code);
        if (code)
        {
            error = Failed("cannot create the database folder ", nativeFolder, code);
            return false;
        }
    }
    RefPointer<Directory> database = OpenNativeFolder(nativeFolder, true);
    // A failed open passes its null on down the chain, so the single test of meshes below covers
    // all three folders.
    RefPointer<Directory> primitives =
        database ? database->OpenDirectory(String("Primitives"), true) : nullptr;
    RefPointer<Directory> meshes = primitives ? primitives->OpenDirectory(String("Lod0"), true) : nullptr;
    if (!meshes)
    {
        error = Joined("cannot open the database folder ", nativeFolder);
        return false;
    }
    if (!WriteDocument(database.Get(), "info.xml", MakeInfo()) || !WriteMaterials(database.Get()))
    {
        error = String("cannot write info.xml or the materials");
        return false;
    }
    if (!WriteDocument(database.Get(), RigidDesignList::FileName, MakeRigidDesigns(catalog)))
    {
        error = String("cannot write the rigid design list");
        return false;
    }
    // The main groups are checked before the first design is written, so a design without one
    // stops the run early. The method sets error itself, which is why nothing is added here.
    if (!WriteMainGroups(catalog, database.Get(), error))
        return false;
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        if (!WriteDesign(design, primitives.Get(), meshes.Get()))
        {
            // The run stops at the first design that fails and names it; the files written up to
            // then stay in the folder.
            error = String("cannot write design ");
            error.Append(design.designID);
            return false;
        }
    }
    if (!WriteDecorations(database.Get()))
    {
        error = String("cannot write the decorations");
        return false;
    }
    RefPointer<Directory> assemblies = database->OpenDirectory(String("Assemblies"), true);
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
    {
        AString text;
        // The assembly is turned into text first and its file is opened only if that worked. An
        // assembly with ID 12 would land in "12.qbzml".
        if (!assemblies || !AssemblyFileWriter::Write(assembly, text) ||
            !WriteBytes(assemblies.Get(), NumberedName(assembly.designID, ".qbzml"), text.GetData(),
                        text.GetLength()))
        {
            error = String("cannot write assembly ");
            error.Append(assembly.designID);
            return false;
        }
    }
    return true;
}

bool BrickLibraryWriter::WriteLDrawMapping(const BrickCatalog& catalog, const String& nativeFile,
                                           String& error)
{
    AString text;
    const std::filesystem::path target = NativeOf(nativeFile);
    std::error_code code;
    std::filesystem::create_directories(target.parent_path(), code);
    // A failure to create the folder is folded into a null folder, so it ends in the same message
    // as the other failures below.
    RefPointer<Directory> folder =
        code ? nullptr : OpenNativeFolder(String(target.parent_path().c_str()), false);
    // The mapping text is complete before the target is touched: when the mapping writer fails,
    // ReplaceElementFile is not called and an older file stays as it was.
    if (!folder || !LDrawMappingWriter::Write(catalog, text) ||
        !folder->ReplaceElementFile(String(target.filename().c_str()), text.GetData(), text.GetLength()))
    {
        error = Joined("cannot write the LDraw mapping ", nativeFile);
        return false;
    }
    return true;
}

bool BrickLibraryWriter::PackArchive(const String& nativeFolder, const String& nativeArchive, String& error)
{
    RefPointer<Directory> source = OpenNativeFolder(nativeFolder, false);
    ZokkArchiveBuilder builder;
    // The files' times would make every build's archive differ from the last.
    builder.SetFixedTimes(Times());
    // The source folder is read before the old archive is removed, so a folder that cannot be read
    // leaves the old archive in place.
    if (!source || !builder.AddTree(source.Get()))
    {
        error = Joined("cannot read the folder ", nativeFolder);
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(NativeOf(nativeArchive).parent_path(), code);
    if (code)
    {
        error = Failed("cannot create the folder of ", nativeArchive, code);
        return false;
    }
    // Removing a file that does not exist sets no error code, so the first archive at this path
    // passes as well.
    std::filesystem::remove(NativeOf(nativeArchive), code);
    if (code)
    {
        error = Failed("cannot remove the old archive ", nativeArchive, code);
        return false;
    }
    Path target;
    if (!target.Append(Platform::NativePathToPath(nativeArchive)) || !target.GetDirectory())
    {
        error = Joined("bad archive path ", nativeArchive);
        return false;
    }
    bool written = false;
    {
        // The inner scope lets go of this method's hold on the file before the clean-up below
        // tries to remove it.
        RefPointer<File> file = target.OpenFile(ModeRead | ModeWrite, true);
        written = file && builder.Write(file.Get());
    }
    if (!written)
    {
        // What is left of the archive is of no use; a failure to remove it changes nothing.
        std::filesystem::remove(NativeOf(nativeArchive), code);
        error = Joined("cannot write the archive ", nativeArchive);
        return false;
    }
    return true;
}

// Writes "<designID>.xml" into primitives, and into meshes the main mesh as "<designID>.g" plus
// one numbered mesh per printable surface. It stops at the first failure and leaves the files
// already written.
bool BrickLibraryWriter::WriteDesign(const BrickDesign& design, Directory* primitives, Directory* meshes)
{
    AString text;
    if (!PrimitiveXMLWriter::Write(design, text) ||
        !WriteBytes(primitives, NumberedName(design.designID, ".xml"), text.GetData(), text.GetLength()))
        return false;
    // The mesh that is written is the one PatchBlockWriter returns, not design.mesh, so that it
    // agrees with the patch block built alongside it.
    const PatchBlockWriter::Result patched = PatchBlockWriter::Build(design);
    RefPointer<BrickGeometry> geometry = ToBrickGeometry(patched.mesh);
    // The extra block is attached only when there is one; a null geometry is let through here and
    // caught by the next condition.
    if (geometry && !patched.block.empty())
        geometry->SetExtraBlock(patched.patchCount, patched.block.data(),
                                static_cast<u32>(patched.block.size()));
    // The weights are computed from the converted geometry, so there is one record for each vertex
    // it holds. WriteGeometry comes last because it adds the round edges and writes the file.
    if (!geometry || !AddBoneWeights(design, *geometry) ||
        !WriteGeometry(meshes, NumberedName(design.designID, ".g"), geometry.Get()))
        return false;
    // Surface s is drawn from the mesh of face s + 1; face 0 is the main mesh.
    for (u32 s = 0; s < design.decorationSurfaces.GetSize(); ++s)
    {
        String name = NumberedName(design.designID, ".g");
        // The first surface of design 3068 becomes "3068.g1", next to the main mesh "3068.g".
        name.Append(s + 1);
        RefPointer<BrickGeometry> face = MakeDecorationGeometry(design.decorationSurfaces[s]);
        if (!WriteGeometry(meshes, name, face.Get()))
            return false;
    }
    return true;
}

// Both loops run before anything is written here, so a missing group leaves no main-group file or
// divider picture behind, and error names the design or assembly at fault.
bool BrickLibraryWriter::WriteMainGroups(const BrickCatalog& catalog, Directory* database, String& error)
{
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        if (!MainGroupTable::Find(design.mainGroup))
        {
            error = String("no main group for design ");
            error.Append(design.designID);
            return false;
        }
    }
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
    {
        if (!MainGroupTable::Find(assembly.mainGroup))
        {
            error = String("no main group for assembly ");
            error.Append(assembly.designID);
            return false;
        }
    }
    RefPointer<Directory> dividers = database->OpenDirectory(String("MainGroupDividers"), true);
    AString text;
    // The text is filled by the second condition and written by the third; the pictures follow
    // only when the file is out.
    if (!dividers || !MainGroupTable::WriteMainGroupsXML(text) ||
        !WriteBytes(dividers.Get(), String("MainGroups.xml"), text.GetData(), text.GetLength()) ||
        !MainGroupDividerImages::Write(dividers.Get()))
    {
        error = String("cannot write the main groups or their divider pictures");
        return false;
    }
    return true;
}

// The documents are written in this order and the first failure skips the rest; the caller reports
// them together with info.xml under one message.
bool BrickLibraryWriter::WriteMaterials(Directory* database)
{
    return WriteDocument(database, "Materials.xml", MakeMaterials()) &&
           WriteDocument(database, "CurrentMaterials.xml", MakeCurrentMaterials()) &&
           WriteMaterialNames(database);
}

bool BrickLibraryWriter::WriteDecorations(Directory* database)
{
    RefPointer<Directory> decorations = database->OpenDirectory(String("Decorations"), true);
    // The pictures go into the "Decorations" folder, but the mapping that refers to them goes one
    // level up, into the database folder itself.
    return decorations && DecorationImages::Write(decorations.Get()) &&
           WriteDocument(database, "DecorationMapping.xml", MakeDecorationMapping());
}

} // namespace VARO
