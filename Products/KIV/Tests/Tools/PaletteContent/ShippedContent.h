/*
 * Opens folders and files below the KIVMAKER_ASSETS folder and gives the palette content tests one
 * shared brick database, loaded on the first call of ShippedDatabase::Get(). Nothing here raises a
 * test failure: a missing folder comes back as null and a failed read or load as false, so callers
 * have to check, as the fixtures do with loaded in SetUp.
 */
#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TestText.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::PaletteContentTest {

// A folder below the asset folder the build wrote.
inline RefPointer<Directory> OpenAssets(const char* relative)
{
    RegisterStorageFactories();
    RefPointer<Directory> assets =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_ASSETS)), false);
    // An empty relative path means the asset folder itself. A null folder also leaves here, before
    // the call below would use it.
    if (!assets || relative[0] == '\0')
        return assets;
    return assets->OpenDirectory(String(relative), false);
}

inline bool ReadWhole(Directory& folder, const String& name, AString& bytes)
{
    RefPointer<File> file = folder.OpenFile(name, ModeRead, false, nullptr);
    return file && ReadFileToAString(file.Get(), bytes);
}

// The brick database the application ships, "db.zok" of the asset folder, loaded as the
// application loads it, once for the run.
struct ShippedDatabase
{
    static ShippedDatabase& Get()
    {
        static ShippedDatabase shipped;
        return shipped;
    }

    RefPointer<Directory> folder;
    RefPointer<BrickDatabase> database;
    bool loaded = false;

private:
    ShippedDatabase()
    {
        folder = OpenAssets("db");
        // Without the folder, database stays null and loaded stays false, so check loaded before
        // using database.
        if (!folder)
            return;
        database = Make<BrickDatabase>(folder.Get());
        loaded = database->Load(false, true, ModelLoaderStoredModelReader::MakeModelReaders());
    }
};

} // namespace VARO::PaletteContentTest
