/*
 * Helpers for tests that read and write model files. PathIn turns a native folder and a file name
 * into a Path of the storage layer, and both the fixture lookup and the scratch folder get their
 * paths through it. Other helpers turn loader records and arrays into standard strings and vectors
 * that gtest can compare and print, or wrap a document body in a root element. Checks inside the
 * helpers are non-fatal expectations, so a failed one is reported and the helper still runs on.
 */
#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Platform.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoader.h"
#include "ModelIO/ModelLoaderError.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace VARO {

namespace ModelIOTest {

inline RefPointer<Directory> OpenNativeFolder(const std::string& native)
{
    // Refused when they are there already; a preferences scope empties the registry.
    RegisterStorageFactories();
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// The folder has to open, but the named file need not exist: a path to a missing file is how a
// test gets the loader's path error.
inline Path PathIn(const std::string& nativeFolder, const std::string& name)
{
    Path path;
    RefPointer<Directory> folder = OpenNativeFolder(nativeFolder);
    EXPECT_TRUE(folder);
    path.SetFromElement(folder.Get());
    EXPECT_TRUE(path.Append(String(name.c_str())));
    return path;
}

inline std::string FixtureFolder()
{
    // Appended rather than added: GCC 12 sees a false bounds fault in the sum when optimising.
    std::string folder(KIVMAKER_TEST_DATA);
    folder += "/ModelIO";
    return folder;
}

inline Path FixturePath(const std::string& name)
{
    return PathIn(FixtureFolder(), name);
}

// A fresh native folder for files a test writes.
class ScratchFolder
{
public:
    const std::string& Native() const { return folder.Native(); }

    Path Write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps "\r\n" and zero bytes as given on every platform, and a second write
        // under the same name replaces the first.
        std::ofstream out(std::filesystem::path(folder.Native()) / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closed before the path is handed out, so that a reader finds all the bytes on disk.
        out.close();
        return PathIn(folder.Native(), name);
    }

private:
    Testing::TemporaryFolder folder{"modelio"};
};

inline std::string RecordText(const ModelLoader::Error& record)
{
    String text;
    record.AppendDescription(text);
    return ToStd(text);
}

// Keeps the loader's order, so comparing with an expected list checks the sequence of the records
// too.
inline std::vector<std::string> RecordTexts(const ModelLoader& loader)
{
    std::vector<std::string> texts;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
        texts.push_back(RecordText(*record));
    return texts;
}

// A model document of version 5 around `body`.
inline AString Model(const std::string& body, const std::string& rootAttributes = "")
{
    // The attributes go in unchanged right behind the minor version, so they must bring their own
    // leading space.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QBZML versionMajor=\"5\" versionMinor=\"0\"" +
                             rootAttributes + ">" + body + "</QBZML>";
    return AString(text.c_str());
}

inline Matrix3D Translation(float x, float y, float z)
{
    Matrix3D matrix;
    matrix.SetTranslationMatrix(Vector3(x, y, z));
    return matrix;
}

inline std::vector<u32> Numbers(const BasicArray<u32>& numbers)
{
    return std::vector<u32>(numbers.begin(), numbers.end());
}

// The building-instruction event at `index`, which must be a step.
inline const StorageScene2::BIStep& StepAt(const BasicArray<RefPointer<StorageScene2::BIEvent>>& events, u32 index)
{
    // The cast below checks nothing at run time, so this is what reports an event of another kind.
    // The index must lie within the array, and the reference returned is good only while the event
    // lives.
    EXPECT_EQ(events[index]->kind, StorageScene2::BIEvent::StepKind);
    return static_cast<const StorageScene2::BIStep&>(*events[index]);
}

} // namespace ModelIOTest
} // namespace VARO
