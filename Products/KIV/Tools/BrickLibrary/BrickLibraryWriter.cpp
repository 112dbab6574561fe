#include "BrickLibrary/BrickLibraryWriter.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/MaterialTables.h"
#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DecorationImages.h"
#include "BrickLibrary/PrimitiveXMLWriter.h"
#include "BrickMesh/BrickMeshGeometry.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace VARO {

namespace {

// The colours a palette offers today; every other built-in material counts as retired.
const u32 CurrentMaterialIDs[] = {1,   5,   21,  23,  24,  26,  28,  37,  38,  40,  41,  42,  43,  44,
                                  47,  48,  102, 106, 111, 119, 124, 126, 131, 135, 138, 140, 141, 143,
                                  148, 151, 154, 191, 192, 194, 199, 208, 212, 221, 222, 226, 268, 283,
                                  297, 308, 312, 315, 316, 321, 322, 323, 324, 325, 326};

std::filesystem::path NativeOf(const String& path)
{
    return std::filesystem::path(path.ToUTF8().GetData());
}

RefPointer<Directory> OpenNativeFolder(const String& nativePath, bool create)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(nativePath), create);
}

bool WriteBytes(Directory* folder, const String& name, const void* data, u64 size)
{
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    u64 done = 0;
    return file && file->Write(size, data, &done) && done == size;
}

bool WriteText(Directory* folder, const char* name, const std::string& text)
{
    return WriteBytes(folder, String(name), text.data(), text.size());
}

String Joined(const char* text, const String& path)
{
    String joined(text);
    joined += path;
    return joined;
}

String NumberedName(u32 number, const char* suffix)
{
    String name;
    name.Append(number);
    name += suffix;
    return name;
}

std::string MaterialsText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Materials>\n";
    const BuiltInMaterial* materials = GetBuiltInMaterials();
    for (u32 i = 0; i < MaterialManual::BuiltInMaterialCount; ++i)
    {
        const BuiltInMaterial& m = materials[i];
        char line[200];
        std::snprintf(line, sizeof(line), "  <Material MatID=\"%u\" Red=\"%u\" Green=\"%u\" Blue=\"%u\"",
                      m.id, m.red, m.green, m.blue);
        text += line;
        if (m.alpha != 255)
            text += " Alpha=\"" + std::to_string(m.alpha) + "\"";
        text += std::string(" MaterialType=\"") +
                MaterialManual::GetMaterialTypeName(static_cast<MaterialManual::MaterialType>(m.type)) +
                "\"/>\n";
    }
    return text + "</Materials>\n";
}

std::string CurrentMaterialsText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CurrentMaterials>\n";
    for (u32 id : CurrentMaterialIDs)
        text += "  <Material MatID=\"" + std::to_string(id) + "\"/>\n";
    return text + "</CurrentMaterials>\n";
}

std::string DecorationMappingText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecorationMapping>\n";
    for (const DecorationImages::Mapping& m : DecorationImages::GetMappings())
        text += "  <Mapping decorationID=\"" + std::to_string(m.decorationID) + "\" designID=\"" +
                std::to_string(m.designID) + "\" surfaceID=\"" + std::to_string(m.surfaceID) + "\"/>\n";
    return text + "</DecorationMapping>\n";
}

// The mesh of one printable surface: a textured quad, the image upright along edgeV.
RefPointer<BrickGeometry> MakeDecorationGeometry(const DesignDecorationSurface& surface)
{
    RefPointer<BrickGeometry> geometry(new BrickGeometry());
    geometry->Allocate(4, 6, BrickGeometry::HasNormals | BrickGeometry::HasTextureCoordinates);
    const Vector3 corners[4] = {surface.corner, surface.corner + surface.edgeU,
                                surface.corner + surface.edgeU + surface.edgeV,
                                surface.corner + surface.edgeV};
    const Vector2 uvs[4] = {Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, 0.0f),
                            Vector2(0.0f, 0.0f)};
    Vector3 normal = Cross(surface.edgeU, surface.edgeV);
    normal.Normalize();
    for (u32 i = 0; i < 4; ++i)
    {
        geometry->GetPositions()[i] = corners[i];
        geometry->GetNormals()[i] = normal;
        geometry->GetTextureCoordinates()[i] = uvs[i];
    }
    const u32 indices[6] = {0, 1, 2, 0, 2, 3};
    for (u32 i = 0; i < 6; ++i)
        geometry->GetIndices()[i] = indices[i];
    return geometry;
}

bool WriteGeometry(Directory* folder, const String& name, BrickGeometry* geometry)
{
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    return file && geometry->Write(file.Get());
}

} // namespace

bool BrickLibraryWriter::StartStorage()
{
    static const bool started = RegisterStorageFactories();
    return started;
}

bool BrickLibraryWriter::WriteDatabase(const BrickCatalog& catalog, const String& nativeFolder, String& error)
{
    std::error_code code;
    std::filesystem::remove_all(NativeOf(nativeFolder), code);
    std::filesystem::create_directories(NativeOf(nativeFolder) / "Primitives" / "Lod0", code);
    std::filesystem::create_directories(NativeOf(nativeFolder) / "Decorations", code);
    RefPointer<Directory> database = OpenNativeFolder(nativeFolder, true);
    RefPointer<Directory> primitives =
        database ? database->OpenDirectory(String("Primitives"), true) : nullptr;
    RefPointer<Directory> meshes = primitives ? primitives->OpenDirectory(String("Lod0"), true) : nullptr;
    if (!meshes)
    {
        error = Joined("cannot create the database folder ", nativeFolder);
        return false;
    }
    const std::string info =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n  <Bricks version=\"") +
        BrickSetVersion + "\"/>\n</Info>\n";
    if (!WriteText(database.Get(), "info.xml", info) || !WriteMaterials(database.Get()))
    {
        error = String("cannot write info.xml or the materials");
        return false;
    }
    for (const BrickDesign& design : catalog.GetDesigns())
    {
        if (!WriteDesign(design, primitives.Get(), meshes.Get()))
        {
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
    return true;
}

bool BrickLibraryWriter::PackArchive(const String& nativeFolder, const String& nativeArchive, String& error)
{
    RefPointer<Directory> source = OpenNativeFolder(nativeFolder, false);
    ZokkArchiveBuilder builder;
    if (!source || !builder.AddTree(source.Get()))
    {
        error = Joined("cannot read the folder ", nativeFolder);
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(NativeOf(nativeArchive).parent_path(), code);
    std::filesystem::remove(NativeOf(nativeArchive), code);
    Path target;
    if (!target.Append(Platform::NativePathToPath(nativeArchive)) || !target.GetDirectory())
    {
        error = Joined("bad archive path ", nativeArchive);
        return false;
    }
    bool written = false;
    {
        RefPointer<File> file = target.OpenFile(ModeRead | ModeWrite, true);
        written = file && builder.Write(file.Get());
    }
    if (!written)
    {
        std::filesystem::remove(NativeOf(nativeArchive), code);
        error = Joined("cannot write the archive ", nativeArchive);
        return false;
    }
    return true;
}

bool BrickLibraryWriter::WriteDesign(const BrickDesign& design, Directory* primitives, Directory* meshes)
{
    const AString text = PrimitiveXMLWriter::Write(design);
    if (!WriteBytes(primitives, NumberedName(design.designID, ".xml"), text.GetData(), text.GetLength()))
        return false;
    RefPointer<BrickGeometry> geometry = ToBrickGeometry(design.mesh);
    if (!geometry || !WriteGeometry(meshes, NumberedName(design.designID, ".g"), geometry.Get()))
        return false;
    // Surface s is drawn from the mesh of face s + 1; face 0 is the main mesh.
    for (u32 s = 0; s < design.decorationSurfaces.GetSize(); ++s)
    {
        String name = NumberedName(design.designID, ".g");
        name.Append(s + 1);
        RefPointer<BrickGeometry> face = MakeDecorationGeometry(design.decorationSurfaces[s]);
        if (!WriteGeometry(meshes, name, face.Get()))
            return false;
    }
    return true;
}

bool BrickLibraryWriter::WriteMaterials(Directory* database)
{
    return WriteText(database, "Materials.xml", MaterialsText()) &&
           WriteText(database, "CurrentMaterials.xml", CurrentMaterialsText());
}

bool BrickLibraryWriter::WriteDecorations(Directory* database)
{
    RefPointer<Directory> decorations = database->OpenDirectory(String("Decorations"), true);
    return decorations && DecorationImages::Write(decorations.Get()) &&
           WriteText(database, "DecorationMapping.xml", DecorationMappingText());
}

} // namespace VARO
