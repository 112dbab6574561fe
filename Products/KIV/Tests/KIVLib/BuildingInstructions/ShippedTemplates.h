#pragma once

#include "BITestSupport.h"
#include "ModelIO/ModelLoaderQBZML5.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace VARO::Testing {

// Reads every shipped template model ("LibraryGroups") and hands each to the visitor with
// its path; answers how many there were.
inline int ForEachShippedTemplate(const std::function<void(const StorageScene2&, const std::filesystem::path&)>& visit)
{
    const std::filesystem::path groups = std::filesystem::path(KIVMAKER_SHIPPED_ASSETS) / "LibraryGroups";
    int templates = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(groups))
    {
        if (entry.path().extension() != ".qbzml")
            continue;
        ++templates;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> reader(new ModelLoaderQBZML5(GetShippedLibrary()));
        EXPECT_TRUE(reader->Read(AString(text.str().c_str()), *tree, 0)) << entry.path();
        visit(*tree, entry.path());
    }
    return templates;
}

} // namespace VARO::Testing
