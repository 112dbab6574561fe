/*
 * Tests the folder the library writer makes, once loaded as it is and once packed into an archive
 * and mounted. Both tests share one WrittenLibrary, which is written on the first call of Get(),
 * and both compare what loads with the catalog it was written from. A failed write is caught in
 * SetUp, whose fatal assertion keeps the test body from running.
 */
#include "GeneratedLibrary.h"

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickLibrary/BrickLibraryWriter.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

class BrickLibraryWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(library.written) << library.writeError; }

    WrittenLibrary& library = WrittenLibrary::Get();
};

// What the writer writes loads back whole, without a trace.
TEST_F(BrickLibraryWriterTest, WrittenFolderLoadsWithoutATrace)
{
    // Declared before the folder is opened and loaded, so that its text covers both steps when it
    // is compared below.
    Testing::TraceLines trace;
    RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
        Platform::NativePathToPath(String(library.folder.c_str())), false);
    ASSERT_TRUE(folder);
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    ASSERT_TRUE(database->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders()));
    EXPECT_EQ(trace.Text(), "");
    EXPECT_EQ(database->GetPrimitives().GetSize(), library.catalog.GetDesigns().GetSize());
    for (const BrickDesign& design : library.catalog.GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        EXPECT_NE(database->GetBrick(design.designID), nullptr);
        EXPECT_EQ(database->GetDesignName(design.designID).ToUTF8().GetData(), std::string(design.name.GetData()));
        const Primitive* primitive = database->GetPrimitive(design.designID);
        // The next check passes this pointer on, so a null ends the test here, while the other
        // mismatches only record a failure and let the loop go on.
        ASSERT_NE(primitive, nullptr);
        EXPECT_TRUE(database->QueryMaterialGeometry(primitive, 0));
    }
    EXPECT_FALSE(database->GetRigidDesigns().GetDesignIDs().IsEmpty());
}

// The shipped archive opens as a database folder of its own.
TEST_F(BrickLibraryWriterTest, PackedArchiveLoads)
{
    // The archive goes beside the folder and not into it, so it cannot be among the files being
    // packed.
    const std::filesystem::path archive = library.folder.parent_path() / "db.zok";
    String error;
    ASSERT_TRUE(
        BrickLibraryWriter::PackArchive(String(library.folder.c_str()), String(archive.c_str()), error))
        << error.ToUTF8().GetData();
    Path path;
    ASSERT_TRUE(path.Append(Platform::NativePathToPath(String(archive.c_str()))));
    RefPointer<Directory> mounted = path.OpenDirectory(false);
    ASSERT_TRUE(mounted);
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(mounted.Get());
    ASSERT_TRUE(database->Load(false, false));
    EXPECT_EQ(database->GetPrimitives().GetSize(), library.catalog.GetDesigns().GetSize());
    // 3001 is one of the few designs that WrittenLibrary puts into its catalog.
    const Primitive* brick = database->GetPrimitive(3001);
    ASSERT_NE(brick, nullptr);
    EXPECT_TRUE(database->QueryMaterialGeometry(brick, 0));
    EXPECT_TRUE(database->HasDecoration(90001));
}

} // namespace
