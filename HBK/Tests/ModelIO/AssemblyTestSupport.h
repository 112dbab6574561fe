#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickDatabaseTestSupport.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"

#include <string>

namespace VARO::BrickDatabaseTest {

// A primitive file with one annotation element and `faces` decoration faces.
inline std::string PrimitiveText(const std::string& annotation, u32 faces = 0)
{
    std::string text = "<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation " + annotation +
                       "/></Annotations><Collision><Box sX=\"1\"/></Collision>";
    if (faces != 0)
        text += "<Decoration faces=\"" + std::to_string(faces) + "\"/>";
    return text + "</VAROPrimitive>\n";
}

// A stored part with one bone placed at (x, y, z); bone refIDs are the part's plus 1000.
inline std::string PartText(u32 refID, u32 designID, float x = 0, float y = 0, float z = 0)
{
    return "<Part refID=\"" + std::to_string(refID) + "\" designID=\"" + std::to_string(designID) +
           "\" materials=\"1\"><Bone refID=\"" + std::to_string(refID + 1000) + "\" transformation=\"1,0,0,0,1,0,0,0,1," +
           std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "\"/></Part>";
}

inline std::string BrickText(u32 refID, u32 designID, const std::string& parts)
{
    return "<Brick refID=\"" + std::to_string(refID) + "\" designID=\"" + std::to_string(designID) + "\">" + parts +
           "</Brick>";
}

inline std::string ModelText(const std::string& meta, const std::string& bricks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\"><Meta>" + meta +
           "</Meta><Bricks>" + bricks + "</Bricks></QBZML>\n";
}

// Parts met as 5, 3, 5, 1: sorted 1, 3, 5 (at the origin), 5 (at x = 2). The first part map
// finds the design-5 part at x = 2 (the second one) and swaps it forward; the second maps the
// one left; a third finds no part of design 5 left.
inline std::string GearAssemblyText()
{
    return ModelText("<Annotation designname=\"Gear Assembly\" aliases=\"9001\"/>"
                     "<DefaultCamera lat=\"0.5\" lon=\"-1\"/>"
                     "<PartMap part=\"5\" relativeTo=\"1\" atIndex=\"0\" offset=\"0,0,0\" relativeToOffset=\"2,0,0\"/>"
                     "<PartMap part=\"5\" relativeTo=\"1\" atIndex=\"0\" offset=\"0,0,0\" relativeToOffset=\"0,0,0\"/>"
                     "<PartMap part=\"5\" relativeTo=\"1\" atIndex=\"0\" offset=\"0,0,0\" relativeToOffset=\"9,9,9\"/>",
                     BrickText(1, 9000, PartText(10, 5) + PartText(11, 3, 0, 1, 0)) +
                         BrickText(2, 9000, PartText(12, 5, 2, 0, 0) + PartText(13, 1)));
}

// Two parts, 7 then 3, without annotations or part maps.
inline std::string PairAssemblyText()
{
    return ModelText("", BrickText(1, 9100, PartText(10, 7) + PartText(11, 3, 0, 0.96f, 0)));
}

// A database folder: primitives 1 (no decoration faces, alias 77), 3 (three faces), 5 (two
// faces), 7 (alias 70), 8 (alias 80); the assemblies 9000 and 9100, which leave only 8 a
// record of its own.
class AssemblyFolder : public TemporaryFolder
{
public:
    AssemblyFolder()
    {
        Write("Primitives/1.xml", PrimitiveText("designname=\"One\" aliases=\"77\""));
        Write("Primitives/3.xml", PrimitiveText("designname=\"Three\" designname_de=\"Drei\" colour=\"red\"", 3));
        Write("Primitives/5.xml", PrimitiveText("designname=\"Five\"", 2));
        Write("Primitives/7.xml", PrimitiveText("designname=\"Seven\" aliases=\"70\""));
        Write("Primitives/8.xml", PrimitiveText("designname=\"Eight\" aliases=\"80\""));
        Write("Assemblies/9000.qbzml", GearAssemblyText());
        Write("Assemblies/9100.qbzml", PairAssemblyText());
    }

    RefPointer<BrickDatabase> Load(bool loadAssemblies = true,
                                   const BrickDatabase::ModelReaders& readers =
                                       ModelLoaderStoredModelReader::MakeModelReaders()) const
    {
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(Open().Get());
        EXPECT_TRUE(database->Load(true, loadAssemblies, readers));
        return database;
    }
};

} // namespace VARO::BrickDatabaseTest
