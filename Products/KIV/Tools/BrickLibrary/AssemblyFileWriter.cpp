/*
 * Builds an XML tree from an assembly and turns it into UTF-8 text. The Meta part comes first,
 * with a map for each part that was placed on an earlier one; the Bricks part follows, with a
 * single brick listing the parts and their placements. Placements are in the assembly's
 * coordinates, so the maps invert them to express one shared point in the coordinates of both
 * parts. Part indices tie it together: they are the refIDs, and placedOn must be a valid one.
 */
#include "BrickLibrary/AssemblyFileWriter.h"

#include "BrickLibrary/BrickAssembly.h"
#include "BrickLibrary/LDrawColours.h"
#include "BrickLibrary/LibraryXML.h"
#include "Resources/XMLDOM.h"

namespace VARO {

namespace {

using LibraryXML::AddElement;
using LibraryXML::Number;

String Vector(const Vector3& vector)
{
    String text = Number(vector.x);
    text += ",";
    text += Number(vector.y);
    text += ",";
    text += Number(vector.z);
    return text;
}

// The axes' images, then the translation.
String Transformation(const Matrix3D& matrix)
{
    // Elements 3, 7, 11 and 15 are left out: they are the fixed fourth column of a matrix that
    // only turns and moves.
    static constexpr u32 Written[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    String text;
    for (u32 element : Written)
    {
        if (element != 0)
            text += ",";
        text += LibraryXML::ExactNumber(matrix.m[element]);
    }
    return text;
}

// How many parts before index have the same design as the part at index: the database
// counts a reference among the parts of its own design.
u32 IndexAmongItsDesign(const BrickAssembly& assembly, u32 index)
{
    // For designs 3814, 3818, 3819, 3820, 3820, index 3 gives 0 and index 4 gives 1. The count
    // depends on the order of the parts, which Write keeps.
    u32 earlier = 0;
    for (u32 i = 0; i < index; ++i)
        earlier += assembly.parts[i].designID == assembly.parts[index].designID ? 1 : 0;
    return earlier;
}

// The part is found where it meets the part it was placed on: its joint's point, which a
// turn about the joint does not move, or else its origin; seen from both parts.
void AddPartMap(XMLDOMNode& meta, const BrickAssembly& assembly, u32 index)
{
    const AssemblyPart& part = assembly.parts[index];
    const AssemblyPart& reference = assembly.parts[part.placedOn];
    // The meeting point is in the assembly's coordinates; multiplying the zero vector by the
    // placement yields the part's origin there.
    const Vector3 meeting = part.joint.present ? part.joint.point : Vector3() * part.placement;
    // The inverses lead from the assembly's coordinates back to each part's own. A jointless part
    // moved 5.2 up from an unturned reference at the origin gets offset 0,0,0 and relativeToOffset
    // 0,5.2,0.
    Matrix3D fromPart;
    fromPart.Invert(part.placement);
    Matrix3D fromReference;
    fromReference.Invert(reference.placement);
    XMLDOMNode& map = AddElement(meta, "PartMap");
    map.SetAttribute(String("part"), Number(part.designID));
    map.SetAttribute(String("relativeTo"), Number(reference.designID));
    map.SetAttribute(String("atIndex"), Number(IndexAmongItsDesign(assembly, part.placedOn)));
    map.SetAttribute(String("offset"), Vector(meeting * fromPart));
    map.SetAttribute(String("relativeToOffset"), Vector(meeting * fromReference));
}

} // namespace

bool AssemblyFileWriter::Write(const BrickAssembly& assembly, AString& text)
{
    XMLDOM document(String("QBZML"));
    document.SetAttribute(String("versionMajor"), String("5"));
    document.SetAttribute(String("versionMinor"), String("0"));

    XMLDOMNode& meta = AddElement(document, "Meta");
    XMLDOMNode& annotation = AddElement(meta, "Annotation");
    annotation.SetAttribute(String("designname"), LibraryXML::FromUTF8(assembly.name));
    // A zero group or an empty wire list leaves its attribute out altogether.
    if (assembly.mainGroup != 0)
        annotation.SetAttribute(String("maingroupid"), Number(assembly.mainGroup));
    if (!assembly.wire.IsEmpty())
        annotation.SetAttribute(String("wire"), LibraryXML::FromUTF8(assembly.wire));
    XMLDOMNode& camera = AddElement(meta, "DefaultCamera");
    camera.SetAttribute(String("lat"), LibraryXML::ExactNumber(assembly.camera.latitude));
    camera.SetAttribute(String("lon"), LibraryXML::ExactNumber(assembly.camera.longitude));
    // Starts at 1 because the first part has no earlier part to be found by.
    for (u32 i = 1; i < assembly.parts.GetSize(); ++i)
        AddPartMap(meta, assembly, i);

    XMLDOMNode& brick = AddElement(AddElement(document, "Bricks"), "Brick");
    brick.SetAttribute(String("refID"), Number(0u));
    brick.SetAttribute(String("designID"), Number(assembly.designID));
    for (u32 i = 0; i < assembly.parts.GetSize(); ++i)
    {
        const AssemblyPart& part = assembly.parts[i];
        XMLDOMNode& element = AddElement(brick, "Part");
        element.SetAttribute(String("refID"), Number(i));
        element.SetAttribute(String("designID"), Number(part.designID));
        element.SetAttribute(String("materials"), Number(LDrawColours::MaterialOf(part.ldrawColour)));
        XMLDOMNode& bone = AddElement(element, "Bone");
        bone.SetAttribute(String("refID"), Number(i));
        bone.SetAttribute(String("transformation"), Transformation(part.placement));
    }
    // The result is that of the UTF-8 conversion alone.
    return document.ToUTF8(text);
}

} // namespace VARO
