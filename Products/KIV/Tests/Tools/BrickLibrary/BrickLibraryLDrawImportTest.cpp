#include "GeneratedLibrary.h"

#include "BrickLibrary/LDrawMappingWriter.h"
#include "ModelIO/ModelLoaderLDraw.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "Connectivity/StorageScene.h"
#include "ModelIO/LDrawTestSupport.h"
#include "Storage/RegisterStorageFactories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::ModelIOTest;

namespace {

constexpr float LDrawUnits = 25.0f;

// Where a design lies in its LDraw part's frame: q = R (25 p) + t.
struct PartFrame
{
    u32 designID = 0;
    std::string file;
    float rotation[9] = {};
    float translation[3] = {};
};

std::vector<PartFrame> ReadFrames()
{
    std::ifstream in(std::string(BRICK_LIBRARY_TEST_DATA) + "/ldraw-frames.tsv");
    std::vector<PartFrame> frames;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        PartFrame frame;
        fields >> frame.designID >> frame.file;
        for (float& value : frame.rotation)
            fields >> value;
        for (float& value : frame.translation)
            fields >> value;
        if (fields)
            frames.push_back(frame);
    }
    return frames;
}

// A 3x3 rotation with a translation, row-major, in LDraw's axes and units: what a part
// line holds.
struct Placement
{
    float rotation[9] = {};
    float translation[3] = {};

    // This placement applied after `inner`.
    Placement Then(const Placement& inner) const
    {
        Placement out;
        for (u32 r = 0; r < 3; ++r)
        {
            for (u32 c = 0; c < 3; ++c)
                for (u32 k = 0; k < 3; ++k)
                    out.rotation[3 * r + c] += rotation[3 * r + k] * inner.rotation[3 * k + c];
            out.translation[r] = translation[r];
            for (u32 k = 0; k < 3; ++k)
                out.translation[r] += rotation[3 * r + k] * inner.translation[k];
        }
        return out;
    }
};

// A different turn and place for every line: turns about tilted axes, not only quarter
// turns, so that a wrong correction cannot hide behind a part's symmetry.
Placement LinePlacement(u32 index)
{
    Matrix3D turn;
    turn.SetRotation(Vector3(1.0f, 2.0f + static_cast<float>(index % 3), 3.0f), 0.4f + 0.37f * (index % 11));
    Placement placement;
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            placement.rotation[3 * r + c] = turn.m[4 * c + r];
    placement.translation[0] = 200.0f * (index % 16);
    placement.translation[1] = -24.0f * (index % 5);
    placement.translation[2] = 200.0f * (index / 16);
    return placement;
}

std::string PartLine(const Placement& placement, const std::string& file)
{
    std::string line = "1 4";
    char number[32];
    for (const float value : placement.translation)
    {
        std::snprintf(number, sizeof(number), " %.6f", static_cast<double>(value));
        line += number;
    }
    for (const float value : placement.rotation)
    {
        std::snprintf(number, sizeof(number), " %.8f", static_cast<double>(value));
        line += number;
    }
    return line + " " + file;
}

// Where the design itself must land in our world: the line's placement after the design's
// frame, with LDraw's flipped y and z undone and its units made ours.
Matrix3D ExpectedTransformation(const Placement& line, const PartFrame& frame)
{
    Placement part;
    std::copy(std::begin(frame.rotation), std::end(frame.rotation), part.rotation);
    std::copy(std::begin(frame.translation), std::end(frame.translation), part.translation);
    const Placement world = line.Then(part);
    const float flip[3] = {1.0f, -1.0f, -1.0f};
    Matrix3D expected;
    for (u32 r = 0; r < 3; ++r)
    {
        // p (ours) -> 25 p -> world -> F / 25.
        for (u32 c = 0; c < 3; ++c)
            expected.m[4 * c + r] = flip[r] * world.rotation[3 * r + c];
        expected.m[12 + r] = flip[r] * world.translation[r] / LDrawUnits;
    }
    return expected;
}

std::vector<float> Numbers(const std::string& line, std::string& file)
{
    std::istringstream in(line);
    std::vector<float> numbers(14);
    for (float& number : numbers)
        in >> number;
    in >> file;
    return numbers;
}

// The generated mapping file in a scratch folder that stands for the resources folder.
class BrickLibraryLDrawImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BrickLibraryTest::GeneratedLibrary::Get().loaded);
        // A test renderer's preferences scope earlier in the process takes the storage
        // registrations with it.
        RegisterStorageFactories();
        AString text;
        ASSERT_TRUE(LDrawMappingWriter::Write(BrickLibraryTest::LibraryCatalog(), text));
        {
            std::ofstream out(resources.Child("ldraw.xml"), std::ios::binary);
            out.write(text.GetData(), static_cast<std::streamsize>(text.GetLength()));
        }
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        const std::string native = resources.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != LdrawMapXMLLoader::ResourcesFolderId)
                return RefPointer<Directory>();
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())),
                                                       false);
        });
    }

    void TearDown() override { Platform::Get().SetSpecialDirectoryProvider(previousProvider); }

    Testing::MemoryPreferencesScope preferences;
    Testing::TemporaryFolder resources{"ldraw-import"};
    Platform::SpecialDirectoryProvider previousProvider;
};

// An LDraw file as another editor writes it, one line for each mapped part at a known place,
// imports every design at that place and turn, and exports back to the same lines. Parts of
// assemblies, which an import only takes as whole assemblies, are checked by their
// corrections instead.
TEST_F(BrickLibraryLDrawImportTest, EveryMappedPartImportsAtItsRealPlaceAndExportsBack)
{
    const BrickCatalog& catalog = BrickLibraryTest::LibraryCatalog();
    std::vector<PartFrame> frames;
    std::vector<PartFrame> assemblyParts;
    for (const PartFrame& frame : ReadFrames())
        (BrickLibraryTest::IsAssemblyPart(catalog, frame.designID) ? assemblyParts : frames).push_back(frame);
    ASSERT_GT(frames.size(), 150u);
    std::string file;
    std::vector<Placement> placements;
    for (u32 i = 0; i < frames.size(); ++i)
    {
        placements.push_back(LinePlacement(i));
        file += PartLine(placements.back(), frames[i].file) + "\r\n";
    }

    RefPointer<ModelLoaderLDraw> loader = Make<ModelLoaderLDraw>();
    RefPointer<StorageScene> scene = Make<StorageScene>();
    ASSERT_TRUE(loader->ReadStorageScene(AString(file.c_str()), *scene, 0));
    EXPECT_TRUE(loader->GetErrors().IsEmpty()) << RecordTexts(*loader).front();
    ASSERT_EQ(scene->models.GetSize(), 1u);
    ASSERT_EQ(scene->models[0].rigids.GetSize(), 1u);
    const auto& parts = scene->models[0].rigids[0]->parts;
    ASSERT_EQ(parts.GetSize(), frames.size());
    for (u32 i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(frames[i].file);
        EXPECT_EQ(parts[i]->designID, frames[i].designID);
        const Matrix3D expected = ExpectedTransformation(placements[i], frames[i]);
        for (u32 k = 0; k < 16; ++k)
            EXPECT_NEAR(parts[i]->transformation.m[k], expected.m[k], 1e-3f) << "element " << k;
    }

    RefPointer<ModelSaverLDraw> saver = Make<ModelSaverLDraw>();
    String exported;
    ASSERT_TRUE(saver->WriteText(*scene, exported));
    EXPECT_TRUE(saver->GetLeftOutParts().IsEmpty());
    std::istringstream written(ToStd(exported));
    std::istringstream original(file);
    for (u32 i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(frames[i].file);
        std::string writtenLine;
        std::string originalLine;
        do
            ASSERT_TRUE(std::getline(written, writtenLine));
        while (writtenLine.rfind("1 ", 0) != 0);
        std::getline(original, originalLine);
        std::string writtenFile;
        std::string originalFile;
        const std::vector<float> writtenNumbers = Numbers(writtenLine, writtenFile);
        const std::vector<float> originalNumbers = Numbers(originalLine, originalFile);
        EXPECT_EQ(writtenFile, originalFile);
        for (u32 k = 0; k < 14; ++k)
            EXPECT_NEAR(writtenNumbers[k], originalNumbers[k], k < 5 ? 1e-2f : 1e-4f) << "number " << k;
    }

    // An LDraw part left where its file puts it lies where its correction puts the design.
    const Placement identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    for (const PartFrame& frame : assemblyParts)
    {
        SCOPED_TRACE(frame.file);
        const Matrix3D* correction = saver->GetTransformationMap().Lookup(String(frame.file.c_str()));
        ASSERT_NE(correction, nullptr);
        const Matrix3D expected = ExpectedTransformation(identity, frame);
        for (u32 k = 0; k < 16; ++k)
            EXPECT_NEAR(correction->m[k], expected.m[k], 1e-3f) << "element " << k;
    }
}

} // namespace
