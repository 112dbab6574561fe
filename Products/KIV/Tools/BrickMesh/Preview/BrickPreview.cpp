// brickpreview: draws brick meshes into PNG pictures for a person to look at.
//
//   brickpreview [options] <out-folder> <file.g>...           each geometry file
//   brickpreview [options] --db <db-folder|db.zok> <out-folder> <design-id>...
//       a design-id may be a group such as 3937+3938@0,0.56,0: the designs drawn together in
//       one picture, each moved by its offset (in database units)
//   brickpreview [options] --shapes <out-folder>              the shape builders' samples
//
// Options: --size <pixels> (256), --colour <RRGGBB> (C91A09), --below (look up from below),
// --default-camera (with --db: look from each design's own "DefaultCamera", as its palette
// and parts-list pictures do).

#include "Base/Platform.h"
#include "Base/String.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/MeshRenderer.h"
#include "BrickMesh/MeshShapes.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkStorageFactory.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace VARO;

namespace {

// Filled once by main from the command line, then handed down by const reference to SavePicture,
// so the pictures of one run share the same size, colour and viewpoint choice.
struct Options
{
    // Width and height in pixels, as pictures are square; main rejects 0 and anything above 4096
    // before rendering starts.
    u32 size = 256;
    // Packed as 0xRRGGBB; main masks the parsed value to these 24 bits.
    u32 colour = 0xC91A09;
    // Has no effect on a picture drawn with a design's own camera angles, since ViewDirection
    // looks at those first.
    bool below = false;
    // Read only by RenderDesigns; the other two modes have no primitive file to take angles from.
    bool defaultCamera = false;
};

// Returns 2, so that a caller can tell a wrong command line from the 1 that stands for a failed
// picture or a failed start.
int Usage()
{
    std::fprintf(stderr,
                 "usage: brickpreview [--size N] [--colour RRGGBB] [--below] <out-folder> <file.g>...\n"
                 "       brickpreview [options] [--default-camera] --db <db-folder|db.zok> <out-folder> "
                 "<design-id>...\n"
                 "       brickpreview [options] --shapes <out-folder>\n");
    return 2;
}

// The direction the eye looks along for the options, or for a design's camera angles when
// given: the eye sits where (0, 0, 1) turned by latitude about x, then longitude about y,
// points from the part.
Vector3 ViewDirection(const Options& options, const Vector2* cameraAngles)
{
    // Without angles a fixed three-quarter view is used: a negative y looks down on the part, a
    // positive one looks up at its underside. These vectors are not unit length, while the one
    // built from angles is.
    if (cameraAngles == nullptr)
        return options.below ? Vector3(-1.0f, 0.9f, -1.3f) : Vector3(-1.0f, -0.8f, -1.3f);
    const float latitude = cameraAngles->x;
    const float longitude = cameraAngles->y;
    // A negative latitude puts the eye above the part. With latitude -0.5 and longitude 0 the eye
    // is at about (0, 0.48, 0.88), and the returned direction (0, -0.48, -0.88) looks down at it.
    const Vector3 eye(std::sin(longitude) * std::cos(latitude), -std::sin(latitude),
                      std::cos(latitude) * std::cos(longitude));
    return -eye;
}

// Fits the camera to the mesh's bounding box, renders, and writes a PNG; a failed write is
// reported here, so callers only count the false.
bool SavePicture(const BrickMesh& mesh, const Options& options, const std::filesystem::path& target,
                 const Vector2* cameraAngles = nullptr)
{
    MeshRenderItem item;
    // The item holds only a pointer, so mesh has to stay alive until Render returns.
    item.mesh = &mesh;
    item.transform.SetIdentity();
    item.colour = options.colour;
    BasicArray<MeshRenderItem> items;
    items.Append(item);
    const MeshCamera camera = MeshCamera::MakeFitting(mesh.GetBoundingBox(), ViewDirection(options, cameraAngles));
    const MeshImage image = MeshRenderer::Render(items, camera, options.size, options.size);
    QImage picture(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888);
    // The rendered pixels are packed at four bytes each without row padding, so at width 256 row 2
    // starts at byte 2048. Copying row by row through scanLine leaves the destination's row layout
    // to QImage.
    for (u32 y = 0; y < image.height; ++y)
        std::memcpy(picture.scanLine(static_cast<int>(y)), image.rgba.GetData() + size_t(y) * image.width * 4,
                    size_t(image.width) * 4);
    if (!picture.save(QString::fromStdString(target.string()), "PNG"))
    {
        std::fprintf(stderr, "brickpreview: could not write %s\n", target.c_str());
        return false;
    }
    std::printf("%s: %u vertices, %u triangles\n", target.c_str(), mesh.GetVertexCount(),
                mesh.GetTriangleCount());
    return true;
}

// Accepts a null file, so callers can pass on the result of a failed open and get the same message
// as for bad content. mesh is assigned only after a successful read.
bool ReadMesh(File* file, const char* name, BrickMesh& mesh)
{
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    if (!file || !geometry->Read(file))
    {
        std::fprintf(stderr, "brickpreview: %s is no readable geometry file\n", name);
        return false;
    }
    mesh = FromBrickGeometry(*geometry);
    return true;
}

// The camera angles of a design's primitive file; false when it cannot be read.
bool ReadCameraAngles(Directory* database, const std::string& designID, Vector2& angles)
{
    // A function-local static runs its initialiser once, on the first call, so both tables are set
    // up before any primitive is parsed here, and runs without --default-camera skip the work.
    static const bool tablesReady = [] {
        ConnectionFieldPlanar::InitializeCompatibilityTable();
        ConnectionFieldAxle::InitializeCompatibilityTable();
        return true;
    }();
    (void)tablesReady;
    const std::string relative = "Primitives/" + designID + ".xml";
    RefPointer<File> file = database->OpenFile(String(relative.c_str()), ModeRead, false, nullptr);
    AString text;
    // Declared before the reader that is given its raw pointer, so it is destroyed after it.
    RefPointer<Primitive> primitive = Make<Primitive>(nullptr, static_cast<u32>(std::strtoul(designID.c_str(), nullptr, 10)));
    PrimitiveReader reader(primitive.Get());
    if (!file || !ReadFileToAString(file.Get(), text) || !reader.Parse(text))
    {
        std::fprintf(stderr, "brickpreview: %s is no readable primitive file\n", relative.c_str());
        return false;
    }
    // x is the latitude and y the longitude, in radians, as ViewDirection takes them.
    angles = reader.GetDefaultCamera();
    return true;
}

// Relative names are resolved against the working directory first, then turned into the storage
// layer's own path form.
String ProgramPath(const std::string& nativePath)
{
    return Platform::NativePathToPath(String(std::filesystem::absolute(nativePath).c_str()));
}

// A file that fails is counted and the loop goes on, so one bad input does not cost the other
// pictures. The result is 1 if any failed.
int RenderFiles(const Options& options, const std::filesystem::path& outFolder, char** files, int count)
{
    int failures = 0;
    for (int i = 0; i < count; ++i)
    {
        Path path;
        // Stays null when the path or its directory cannot be resolved; ReadMesh then reports it.
        RefPointer<File> file;
        if (path.Append(ProgramPath(files[i])) && path.GetDirectory())
            file = path.OpenFile(ModeRead, false);
        BrickMesh mesh;
        if (!ReadMesh(file.Get(), files[i], mesh) ||
            !SavePicture(mesh, options,
                         outFolder / (std::filesystem::path(files[i]).stem().string() + ".png")))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// The meshes of a group of designs, "id[@x,y,z]+id[@x,y,z]...", each moved by its offset.
bool ReadDesignGroup(Directory* database, const std::string& group, BrickMesh& mesh)
{
    std::stringstream members(group);
    for (std::string member; std::getline(members, member, '+');)
    {
        const size_t at = member.find('@');
        // Without an '@', at is npos and substr returns the whole member. For 3938@0,0.56,0 the id
        // is 3938 and the offset text starts one past the '@'.
        const std::string designID = member.substr(0, at);
        Vector3 offset;
        if (at != std::string::npos &&
            std::sscanf(member.c_str() + at + 1, "%f,%f,%f", &offset.x, &offset.y, &offset.z) != 3)
        {
            std::fprintf(stderr, "brickpreview: %s is no offset x,y,z\n", member.c_str() + at + 1);
            return false;
        }
        const std::string relative = "Primitives/Lod0/" + designID + ".g";
        RefPointer<File> file = database->OpenFile(String(relative.c_str()), ModeRead, false, nullptr);
        BrickMesh part;
        if (!ReadMesh(file.Get(), relative.c_str(), part))
            return false;
        Matrix3D moved;
        moved.SetTranslationMatrix(offset);
        // Adds to what earlier members left in mesh, so the caller passes an empty one. After a
        // failure it may hold some of the group, and the caller must not draw it.
        mesh.Append(part, moved);
    }
    return true;
}

// Opens the database once and draws every group from it; without a database nothing is drawn and
// the result is 1.
int RenderDesigns(const Options& options, const char* database, const std::filesystem::path& outFolder,
                  char** ids, int count)
{
    Path path;
    RefPointer<Directory> directory;
    if (path.Append(ProgramPath(database)) && path.GetDirectory())
        directory = path.OpenDirectory(false);
    if (!directory)
    {
        std::fprintf(stderr, "brickpreview: %s is no brick database folder or archive\n", database);
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < count; ++i)
    {
        BrickMesh mesh;
        Vector2 angles;
        // A group is seen through the camera of its first design: 3937+3938@0,0.56,0 gives 3937.
        // With neither '+' nor '@' the whole id is taken.
        const std::string first = std::string(ids[i]).substr(0, std::string(ids[i]).find_first_of("+@"));
        // The steps short-circuit, so a group counts as one failure whichever step fails, and no
        // picture is written from a partial mesh or unread angles. The extension is appended to
        // the full id because offsets contain dots, which stem() would cut at.
        if (!ReadDesignGroup(directory.Get(), ids[i], mesh) ||
            (options.defaultCamera && !ReadCameraAngles(directory.Get(), first, angles)) ||
            !SavePicture(mesh, options, outFolder / (std::string(ids[i]) + ".png"),
                         options.defaultCamera ? &angles : nullptr))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// A few parts put together from the builders, to look at the builders themselves.
std::vector<std::pair<std::string, BrickMesh>> MakeSampleShapes()
{
    std::vector<std::pair<std::string, BrickMesh>> samples;
    const float h = MeshShapes::BrickHeight;

    // Two by four studs at a pitch of 0.8 give 1.6 by 3.2. Stud centres lie half a pitch in, at
    // 0.4 and 1.2 across.
    BrickMesh brick = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, h, 3.2f}, 0.12f, 0.1f);
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 4; ++z)
            brick.Append(MeshShapes::MakeStud({0.4f + 0.8f * x, h, 0.4f + 0.8f * z}));
    // The tubes stand on the centre line at z 0.8, 1.6 and 2.4, midway between four studs. From
    // there a stud's centre is 0.566 away, which less its radius 0.24 leaves 0.326, just over the
    // tube's 0.3255. The height h - 0.1 ends at the underside of the 0.1 thick top.
    for (int z = 1; z < 4; ++z)
        brick.Append(MeshShapes::MakeTube({0.8f, 0, 0.8f * z}, {0, 1, 0}, 0.3255f, 0.24f, h - 0.1f));
    samples.emplace_back("brick-2x4", brick);

    // The top falls 0.96 - 0.32 = 0.64 at 45 degrees, so the slope starts at z = 1.6 - 0.64 = 0.96
    // and only the row of studs at z 0.4 has flat ground.
    BrickMesh slope = MeshShapes::MakeSlope({0, 0, 0}, {1.6f, h, 1.6f}, 0.32f, 0.12f);
    slope.Append(MeshShapes::MakeStud({0.4f, h, 0.4f}));
    slope.Append(MeshShapes::MakeStud({1.2f, h, 0.4f}));
    samples.emplace_back("slope-2x2", slope);

    // Here the underside slopes, from z = 0.96 on, and the top is flat throughout, so a stud can
    // also stand at z 1.2.
    BrickMesh inverted = MeshShapes::MakeInvertedSlope({0, 0, 0}, {1.6f, h, 1.6f}, 0.32f);
    inverted.Append(MeshShapes::MakeStud({0.4f, h, 0.4f}));
    inverted.Append(MeshShapes::MakeStud({1.2f, h, 1.2f}));
    samples.emplace_back("inverted-slope-2x2", inverted);

    BrickMesh round = MeshShapes::MakeHollowCylinder({0.4f, 0, 0.4f}, {0, 1, 0}, 0.38f, 0.3f, h, 0.1f);
    round.Append(MeshShapes::MakeStud({0.4f, h, 0.4f}));
    samples.emplace_back("round-1x1", round);

    BrickMesh axle = MeshShapes::MakeCrossAxle({0, 0, 0}, {1, 0, 0}, 3.2f);
    samples.emplace_back("axle-4", axle);

    // The collar runs from 0.7 to 0.9, centred on the pin's middle at 0.8, and its inner radius
    // equals the pin's.
    BrickMesh pin = MeshShapes::MakeCylinder({0, 0, 0}, {1, 0, 0}, 0.24f, 1.6f);
    pin.Append(MeshShapes::MakeTube({0.7f, 0, 0}, {1, 0, 0}, 0.3f, 0.24f, 0.2f));
    samples.emplace_back("pin", pin);

    BrickMesh ball = MeshShapes::MakeSphere({0, 0.5f, 0}, 0.4f);
    // The stem ends at y 0.2 while the sphere's lowest point is at 0.1, so it reaches inside and
    // leaves no gap.
    ball.Append(MeshShapes::MakeCylinder({0, -0.4f, 0}, {0, 1, 0}, 0.16f, 0.6f));
    samples.emplace_back("ball", ball);

    samples.emplace_back("socket", MeshShapes::MakeSocket({0, 0, 0}, {1, 1, 1}, 0.5f, 0.4f, 1.0f));
    samples.emplace_back("wheel", MeshShapes::MakeWheel({0, 0, 0}, {1, 0, 0}, 0.9f, 0.6f, 32));
    return samples;
}

int RenderSamples(const Options& options, const std::filesystem::path& outFolder)
{
    int failures = 0;
    for (const auto& [name, mesh] : MakeSampleShapes())
        failures += SavePicture(mesh, options, outFolder / (name + ".png")) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}

} // namespace

// Options come first: parsing stops at the first argument without a leading "--". Then follow the
// output folder and the inputs of the chosen mode.
int main(int argc, char** argv)
{
    Options options;
    int next = 1;
    // Empty means geometry files. If both --shapes and --db are given, the later one wins.
    std::string mode;
    const char* database = nullptr;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next)
    {
        const std::string option = argv[next];
        if (option == "--below")
            options.below = true;
        else if (option == "--default-camera")
            options.defaultCamera = true;
        else if (option == "--shapes")
            mode = option;
        else if ((option == "--size" || option == "--colour" || option == "--db") && next + 1 < argc)
        {
            // Steps onto the value here, and the loop's own increment then steps past it. An
            // option that lacks its value fails the next + 1 < argc test and ends in Usage.
            const char* value = argv[++next];
            if (option == "--size")
                options.size = static_cast<u32>(std::strtoul(value, nullptr, 10));
            else if (option == "--colour")
                options.colour = static_cast<u32>(std::strtoul(value, nullptr, 16)) & 0xFFFFFF;
            else
            {
                mode = option;
                database = value;
            }
        }
        else
            return Usage();
    }
    // strtoul gives 0 for text that is no number, so --size abc is turned away here too.
    if (options.size == 0 || options.size > 4096 || next >= argc)
        return Usage();
    const std::filesystem::path outFolder = argv[next++];
    std::error_code error;
    // The error_code overload reports failure without throwing; a folder that could not be made
    // shows up as a picture that cannot be written.
    std::filesystem::create_directories(outFolder, error);
    // Has to come before RenderFiles and RenderDesigns, which open their inputs through the
    // storage layer.
    if (!RegisterStorageFactories())
    {
        std::fprintf(stderr, "brickpreview: could not start the storage layer\n");
        return 1;
    }
    RegisterZokkStorageFactory();

    // Tested before the check for further arguments, since the samples need only the output
    // folder.
    if (mode == "--shapes")
        return RenderSamples(options, outFolder);
    if (next >= argc)
        return Usage();
    // database is not null here, because parsing sets it together with this mode.
    if (mode == "--db")
        return RenderDesigns(options, database, outFolder, argv + next, argc - next);
    return RenderFiles(options, outFolder, argv + next, argc - next);
}
