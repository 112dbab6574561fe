/*
 * Turns a brick design into an XML tree and, on request, into UTF-8 text. MakeDocument creates the
 * root and passes it to the Add helpers, which append their elements to whatever node they are
 * given, so the same collision, field and physics helpers serve both the whole part and a single
 * bone. A design without bones gets its volumes, fields and mass directly under the root; one with
 * bones gets them per bone instead. The helpers share no state beyond the tree, so the order of
 * the calls in MakeDocument sets the order in which the sections are added.
 */
#include "BrickLibrary/PrimitiveXMLWriter.h"

#include "Base/TextEncoding.h"
#include "BrickLibrary/BrickDesign.h"
#include "BrickLibrary/LibraryXML.h"
#include "Resources/XMLDOM.h"

#include <cstdio>
#include <string>

namespace VARO {

namespace {

// Six significant digits keep the text short and hide float noise: 0.1f comes out as "0.1", not
// "0.100000001". The text therefore need not read back as the identical float.
String Number(float value)
{
    char text[32];
    // Negative zero compares equal to 0.0f, so it is replaced by plain zero here; otherwise it
    // would print as "-0".
    std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(value == 0.0f ? 0.0f : value));
    return String(text);
}

// For text that comes from the design, which is taken to be UTF-8. The fixed attribute names in
// this code are plain ASCII literals and go straight into String.
String FromUTF8(const AString& text)
{
    return DecodeString(TextEncoding::UTF8, text.GetData(), text.GetLength());
}

// Returns the new child so that calls can be nested to build a chain of elements in one
// expression. The temporary pointers in such a chain live until the end of the full expression, so
// dereferencing them as arguments is valid.
RefPointer<XMLDOMNode> AddElementPrimitiveXMLWriter(XMLDOMNode& parent, const char* name)
{
    RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    parent.AddChild(element.Get());
    return element;
}

void SetBox(XMLDOMNode& element, const BoundingBox& box)
{
    element.SetAttribute(String("minX"), Number(box.min.x));
    element.SetAttribute(String("minY"), Number(box.min.y));
    element.SetAttribute(String("minZ"), Number(box.min.z));
    element.SetAttribute(String("maxX"), Number(box.max.x));
    element.SetAttribute(String("maxY"), Number(box.max.y));
    element.SetAttribute(String("maxZ"), Number(box.max.z));
}

void SetFrame(XMLDOMNode& element, const DesignFrame& frame)
{
    // An unrotated frame gets no axis or angle at all, so a missing angle means no rotation. The
    // translation is written in either case, even when it is zero.
    if (frame.degrees != 0.0f)
    {
        element.SetAttribute(String("ax"), Number(frame.axis.x));
        element.SetAttribute(String("ay"), Number(frame.axis.y));
        element.SetAttribute(String("az"), Number(frame.axis.z));
        element.SetAttribute(String("angle"), Number(frame.degrees));
    }
    element.SetAttribute(String("tx"), Number(frame.translation.x));
    element.SetAttribute(String("ty"), Number(frame.translation.y));
    element.SetAttribute(String("tz"), Number(frame.translation.z));
}

void AddAnnotations(XMLDOMNode& root, const BrickDesign& design)
{
    RefPointer<XMLDOMNode> annotations = AddElementPrimitiveXMLWriter(root, "Annotations");
    RefPointer<XMLDOMNode> annotation = AddElementPrimitiveXMLWriter(*annotations, "Annotation");
    annotation->SetAttribute(String("designname"), FromUTF8(design.name));
    if (!design.aliases.IsEmpty())
        annotation->SetAttribute(String("aliases"), FromUTF8(design.aliases));
    // Group 0 means that the design has none, and the attribute is then left out.
    if (design.mainGroup != 0)
    {
        String group;
        group.Append(design.mainGroup);
        annotation->SetAttribute(String("maingroupid"), group);
    }
    for (const DesignAttribute& extra : design.annotations)
        annotation->SetAttribute(FromUTF8(extra.name), FromUTF8(extra.value));
}

void AddCamera(XMLDOMNode& root, const DesignCamera& camera)
{
    if (camera.IsDefault())
        return;
    RefPointer<XMLDOMNode> element = AddElementPrimitiveXMLWriter(root, "DefaultCamera");
    // The angles go through ExactNumber rather than Number, so they are not subject to the
    // six-digit rounding used for the other measures.
    element->SetAttribute(String("lat"), LibraryXML::ExactNumber(camera.latitude));
    element->SetAttribute(String("lon"), LibraryXML::ExactNumber(camera.longitude));
}

void AddBoxes(XMLDOMNode& root, const BrickDesign& design)
{
    SetBox(*AddElementPrimitiveXMLWriter(*AddElementPrimitiveXMLWriter(root, "Bounding"), "AABB"),
           design.outline);
    // With no mesh there is nothing to measure, so the outline stands in and both boxes come out
    // the same.
    const BoundingBox geometry = design.mesh.IsEmpty() ? design.outline : design.mesh.GetBoundingBox();
    SetBox(*AddElementPrimitiveXMLWriter(*AddElementPrimitiveXMLWriter(root, "GeometryBounding"), "AABB"),
           geometry);
}

void AddCollision(XMLDOMNode& root, const BasicArray<DesignVolume>& volumes)
{
    if (volumes.IsEmpty())
        return;
    RefPointer<XMLDOMNode> collision = AddElementPrimitiveXMLWriter(root, "Collision");
    for (const DesignVolume& volume : volumes)
    {
        // Every type other than Sphere is written as a box. A sphere's radius is in size.x, and
        // its other two sizes are ignored.
        const bool sphere = volume.type == DesignVolume::Sphere;
        RefPointer<XMLDOMNode> element = AddElementPrimitiveXMLWriter(*collision, sphere ? "Sphere" : "Box");
        if (sphere)
        {
            element->SetAttribute(String("radius"), Number(volume.size.x));
        }
        else
        {
            element->SetAttribute(String("sX"), Number(volume.size.x));
            element->SetAttribute(String("sY"), Number(volume.size.y));
            element->SetAttribute(String("sZ"), Number(volume.size.z));
        }
        // Volumes carry only a centre, so the frame is built from that alone.
        SetFrame(*element, DesignFrame::At(volume.center));
    }
}

void AddFields(XMLDOMNode& root, const BasicArray<DesignField>& fields)
{
    if (fields.IsEmpty())
        return;
    RefPointer<XMLDOMNode> connectivity = AddElementPrimitiveXMLWriter(root, "Connectivity");
    for (const DesignField& field : fields)
    {
        RefPointer<XMLDOMNode> element = AddElementPrimitiveXMLWriter(*connectivity, field.element.GetData());
        // The field's own attributes go in before the frame's, and the text is set only when there
        // is some.
        for (const DesignAttribute& attribute : field.attributes)
            element->SetAttribute(FromUTF8(attribute.name), FromUTF8(attribute.value));
        SetFrame(*element, field.frame);
        if (!field.text.IsEmpty())
            element->SetText(FromUTF8(field.text));
    }
}

// A solid box of the outline's size stands in for the part's mass distribution.
void AddPhysics(XMLDOMNode& root, const BoundingBox& outline, float density)
{
    // Mass is density times the box's volume, and the moments are those of a solid box about its
    // own centre, mass / 12 times the sum of the squares of the two other sides. For a size of 2 x
    // 1 x 4 and density 1, mass is 8, xx is 8 / 12 * (1 + 16) = 11.3333, yy is 13.3333 and zz is
    // 3.33333. An outline that is flat along one axis gives a mass of zero.
    const Vector3 size = outline.GetSize();
    const float mass = density * size.x * size.y * size.z;
    const float xx = mass / 12.0f * (size.y * size.y + size.z * size.z);
    const float yy = mass / 12.0f * (size.x * size.x + size.z * size.z);
    const float zz = mass / 12.0f * (size.x * size.x + size.y * size.y);
    const Vector3 center = outline.GetCenter();
    // Nine values of a 3x3 matrix with only the diagonal filled, as the box's sides lie along the
    // axes. Being symmetric, it reads the same by rows or by columns.
    String tensor = Number(xx);
    tensor += ",0,0,0,";
    tensor += Number(yy);
    tensor += ",0,0,0,";
    tensor += Number(zz);
    String centerOfMass = Number(center.x);
    centerOfMass += ",";
    centerOfMass += Number(center.y);
    centerOfMass += ",";
    centerOfMass += Number(center.z);
    RefPointer<XMLDOMNode> physics = AddElementPrimitiveXMLWriter(root, "PhysicsAttributes");
    physics->SetAttribute(String("inertiaTensor"), tensor);
    physics->SetAttribute(String("centerOfMass"), centerOfMass);
    physics->SetAttribute(String("mass"), Number(mass));
    physics->SetAttribute(String("frictionType"), String("0"));
}

// Each bone carries its own outline, volumes, fields and mass.
void AddBonesPrimitiveXMLWriter(XMLDOMNode& root, const BrickDesign& design)
{
    RefPointer<XMLDOMNode> flex = AddElementPrimitiveXMLWriter(root, "Flex");
    for (u32 i = 0; i < design.bones.GetSize(); ++i)
    {
        const DesignBone& bone = design.bones[i];
        RefPointer<XMLDOMNode> element = AddElementPrimitiveXMLWriter(*flex, "Bone");
        // The id is the bone's index in design.bones, so reordering that array renumbers the bones
        // in the file.
        String id;
        id.Append(i);
        element->SetAttribute(String("boneId"), id);
        SetFrame(*element, bone.frame);
        SetBox(*AddElementPrimitiveXMLWriter(*AddElementPrimitiveXMLWriter(*element, "Bounding"), "AABB"),
               bone.outline);
        AddCollision(*element, bone.collision);
        AddFields(*element, bone.fields);
        // Density belongs to the design and is shared by its bones; each bone's mass differs only
        // through its outline.
        AddPhysics(*element, bone.outline, design.density);
    }
}

} // namespace

RefPointer<XMLDOM> PrimitiveXMLWriter::MakeDocument(const BrickDesign& design)
{
    RefPointer<XMLDOM> document = Make<XMLDOM>(String("VAROPrimitive"));
    document->SetAttribute(String("versionMajor"), String("1"));
    document->SetAttribute(String("versionMinor"), String("0"));
    AddAnnotations(*document, design);
    AddCamera(*document, design.camera);
    AddBoxes(*document, design);
    // When there are bones, the design's own collision and fields are not written, so anything
    // that must reach the file has to be stored on a bone.
    if (design.bones.IsEmpty())
    {
        AddCollision(*document, design.collision);
        AddFields(*document, design.fields);
    }
    if (!design.decorationSurfaces.IsEmpty())
    {
        // Surface 0 is the body itself; printable surfaces follow it from 1 on.
        String faces;
        // The count includes the body, so three decoration surfaces give faces="4". With no
        // surfaces the element is left out rather than written as 1.
        faces.Append(design.decorationSurfaces.GetSize() + 1);
        AddElementPrimitiveXMLWriter(*document, "Decoration")->SetAttribute(String("faces"), faces);
    }
    // The bones are tested a second time because the decoration element goes between the fields
    // and the physics. The design's outline still goes into the Bounding element, but with bones
    // it yields no mass of its own.
    if (design.bones.IsEmpty())
        AddPhysics(*document, design.outline, design.density);
    else
        AddBonesPrimitiveXMLWriter(*document, design);
    return document;
}

// Builds a fresh document on each call and discards it afterwards; the temporary pointer keeps it
// alive until ToUTF8 has returned, and that call's result is passed on unchanged.
bool PrimitiveXMLWriter::Write(const BrickDesign& design, AString& text)
{
    return MakeDocument(design)->ToUTF8(text);
}

} // namespace VARO
