/*
 * Checks what the root directory shows once the storage factories are registered, and how
 * OpenVolumePath and the general Directory calls behave on it. Registration happens once per
 * process through Root, so these tests share the volumes with others and must leave them as found.
 */
#include "Storage/RegisterStorageFactories.h"

#include "StorageTestSupport.h"

namespace VARO {
namespace {

using namespace StorageTest;

TEST(RegisterStorageFactoriesTest, TheRootLeadsToFileAndMemoryOnly)
{
    RefPointer<Directory> root = Root();
    BasicSet<Descriptor> volumes;
    root->List(String("*"), volumes);
    // The checks below rely on the set's order, file before memory.
    ASSERT_EQ(volumes.GetSize(), 2u);
    EXPECT_EQ(volumes.begin()->name, String("file"));
    EXPECT_EQ((++volumes.begin())->name, String("memory"));

    // A second registration fails at its first step and changes nothing.
    EXPECT_FALSE(RegisterStorageFactories());
    BasicSet<Descriptor> again;
    root->List(String("*"), again);
    EXPECT_EQ(again.GetSize(), 2u);
}

TEST(RootDirectoryTest, OpenVolumePathIgnoresTheCaseOfVolumeNames)
{
    RefPointer<Directory> root = Root();
    auto* rootDirectory = dynamic_cast<RootDirectory*>(root.Get());
    ASSERT_TRUE(rootDirectory);
    RefPointer<Directory> memory = rootDirectory->OpenVolumePath(String("memory"), false);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->GetName(true), String("memory"));
    RefPointer<Directory> inside = rootDirectory->OpenVolumePath(String("MEMORY/volume-path-test"), true);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->GetParent(), memory);
    // Lets go of the folder before removing it, so that no open handle keeps it in use.
    inside = nullptr;
    EXPECT_TRUE(memory->Remove(String("volume-path-test"), false));
    EXPECT_FALSE(rootDirectory->OpenVolumePath(String("nothing/a"), false));
    EXPECT_FALSE(rootDirectory->OpenVolumePath(String(""), false));
    EXPECT_TRUE(root->OpenDirectory(String("File/tmp"), false));
    EXPECT_FALSE(root->RenameElement(String("memory"), String("other")));
    EXPECT_FALSE(root->Exists(String("nothing")));
}

} // namespace
} // namespace VARO
