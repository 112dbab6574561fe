#include "BrickLibrary/PrimitiveXMLWriter.h"

#include "BrickLibrary/BrickDesign.h"

#include <cstdio>
#include <string>

namespace VARO {

namespace {

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(value == 0.0f ? 0.0f : value));
    return text;
}

std::string Escaped(const AString& text)
{
    std::string out;
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string Attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string BoxAttributes(const BoundingBox& box)
{
    return Attribute("minX", Number(box.min.x)) + Attribute("minY", Number(box.min.y)) +
           Attribute("minZ", Number(box.min.z)) + Attribute("maxX", Number(box.max.x)) +
           Attribute("maxY", Number(box.max.y)) + Attribute("maxZ", Number(box.max.z));
}

std::string FrameAttributes(const DesignFrame& frame)
{
    std::string out;
    if (frame.degrees != 0.0f)
        out += Attribute("ax", Number(frame.axis.x)) + Attribute("ay", Number(frame.axis.y)) +
               Attribute("az", Number(frame.axis.z)) + Attribute("angle", Number(frame.degrees));
    return out + Attribute("tx", Number(frame.translation.x)) + Attribute("ty", Number(frame.translation.y)) +
           Attribute("tz", Number(frame.translation.z));
}

void WriteAnnotations(const BrickDesign& design, std::string& out)
{
    out += "  <Annotations>\n    <Annotation" + Attribute("designname", Escaped(design.name));
    if (!design.aliases.IsEmpty())
        out += Attribute("aliases", Escaped(design.aliases));
    out += "/>\n  </Annotations>\n";
}

void WriteBoxes(const BrickDesign& design, std::string& out)
{
    out += "  <Bounding>\n    <AABB" + BoxAttributes(design.outline) + "/>\n  </Bounding>\n";
    const BoundingBox geometry = design.mesh.IsEmpty() ? design.outline : design.mesh.GetBoundingBox();
    out += "  <GeometryBounding>\n    <AABB" + BoxAttributes(geometry) + "/>\n  </GeometryBounding>\n";
}

void WriteCollision(const BrickDesign& design, std::string& out)
{
    if (design.collision.IsEmpty())
        return;
    out += "  <Collision>\n";
    for (const DesignVolume& volume : design.collision)
    {
        const DesignFrame frame = DesignFrame::At(volume.center);
        if (volume.type == DesignVolume::Sphere)
            out +=
                "    <Sphere" + Attribute("radius", Number(volume.size.x)) + FrameAttributes(frame) + "/>\n";
        else
            out += "    <Box" + Attribute("sX", Number(volume.size.x)) +
                   Attribute("sY", Number(volume.size.y)) + Attribute("sZ", Number(volume.size.z)) +
                   FrameAttributes(frame) + "/>\n";
    }
    out += "  </Collision>\n";
}

void WriteFields(const BrickDesign& design, std::string& out)
{
    if (design.fields.IsEmpty())
        return;
    out += "  <Connectivity>\n";
    for (const DesignField& field : design.fields)
    {
        out += "    <" + std::string(field.element.GetData());
        for (const DesignAttribute& attribute : field.attributes)
            out += Attribute(attribute.name.GetData(), Escaped(attribute.value));
        out += FrameAttributes(field.frame);
        if (field.text.IsEmpty())
        {
            out += "/>\n";
            continue;
        }
        // The grid text needs white space after its last entry.
        out += ">" + std::string(field.text.GetData()) + "\n    </" + field.element.GetData() + ">\n";
    }
    out += "  </Connectivity>\n";
}

// A solid box of the outline's size stands in for the part's mass distribution.
void WritePhysics(const BrickDesign& design, std::string& out)
{
    const Vector3 size = design.outline.GetSize();
    const float mass = design.density * size.x * size.y * size.z;
    const float xx = mass / 12.0f * (size.y * size.y + size.z * size.z);
    const float yy = mass / 12.0f * (size.x * size.x + size.z * size.z);
    const float zz = mass / 12.0f * (size.x * size.x + size.y * size.y);
    const Vector3 center = design.outline.GetCenter();
    out += "  <PhysicsAttributes" +
           Attribute("inertiaTensor", Number(xx) + ",0,0,0," + Number(yy) + ",0,0,0," + Number(zz)) +
           Attribute("centerOfMass", Number(center.x) + "," + Number(center.y) + "," + Number(center.z)) +
           Attribute("mass", Number(mass)) + Attribute("frictionType", "0") + "/>\n";
}

} // namespace

AString PrimitiveXMLWriter::Write(const BrickDesign& design)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" "
                      "versionMinor=\"0\">\n";
    WriteAnnotations(design, out);
    WriteBoxes(design, out);
    WriteCollision(design, out);
    WriteFields(design, out);
    if (!design.decorationSurfaces.IsEmpty())
        out += "  <Decoration" + Attribute("faces", std::to_string(design.decorationSurfaces.GetSize())) +
               "/>\n";
    WritePhysics(design, out);
    out += "</VAROPrimitive>\n";
    return AString(out.data(), static_cast<u32>(out.size()));
}

} // namespace VARO
