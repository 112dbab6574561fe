#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VARO::ModelIOTest {

// A brick database of three primitives: a flexible design of three bones (the first moved
// off the design's origin), one of two bones and a rigid brick of one bone.
class FlexibleDesignDatabase
{
public:
    static constexpr u32 FlexibleDesign = 90003;
    static constexpr u32 TwoBoneDesign = 90002;
    static constexpr u32 RigidDesign = 3001;

    FlexibleDesignDatabase()
    {
        WritePrimitive(FlexibleDesign,
                       R"(<Bone boneId="0" tx="0.5"/><Bone boneId="1" ty="1"/><Bone boneId="2" ty="2"/>)");
        WritePrimitive(TwoBoneDesign, R"(<Bone boneId="0"/><Bone boneId="1" ty="1"/>)");
        WritePrimitive(RigidDesign, R"(<Bone boneId="0"/>)");
        RefPointer<Directory> directory = OpenNativeFolder(folder.Native());
        database = Make<BrickDatabase>(directory.Get());
        EXPECT_TRUE(database->Load(true, false));
    }

    BrickDatabase* Get() const { return database.Get(); }

private:
    void WritePrimitive(u32 designID, const std::string& bones) const
    {
        const std::filesystem::path primitives = std::filesystem::path(folder.Native()) / "Primitives";
        std::filesystem::create_directories(primitives);
        std::ofstream out(primitives / (std::to_string(designID) + ".xml"));
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" "
               "versionMinor=\"0\"><Flex>"
            << bones << "</Flex></VAROPrimitive>\n";
    }

    Testing::TemporaryFolder folder{"modelio-database"};
    RefPointer<BrickDatabase> database;
};

} // namespace VARO::ModelIOTest
