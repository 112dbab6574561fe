/*
 * Draws meshes into a small RGBA picture on the processor, with a depth buffer, two fixed lights
 * and dark outlines. Each item is placed in the world, projected to pixels and filled triangle by
 * triangle into a buffer twice as wide and high as the picture. After all items are in, each group
 * of samples is averaged into one pixel, and samples at a jump in depth are darkened on the way.
 * That order matters, because outlines compare neighbouring depths and need the finished buffer.
 * Back faces are drawn too, in a colour of their own, so that wrongly wound or open meshes show.
 */
#include "BrickMesh/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

// Samples along each side of a pixel, so 2 means four samples a pixel.
constexpr u32 Supersampling = 2;
// Serves twice: as the smallest divisor in the projection and as the limit below which a corner
// makes Draw leave out its triangle.
constexpr float NearDistance = 0.01f;
constexpr u32 BackFaceColour = 0xD020D0;

// Channels run from 0 to 1.
struct Colour
{
    float r, g, b;
};

Colour ToColour(u32 rgb)
{
    return Colour{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f};
}

// The camera's frame and the pinhole projection into a picture of width x height pixels.
class Projection
{
public:
    // When the view runs along the camera's up vector the cross product vanishes, and some
    // perpendicular direction stands in for right. The focal length turns slopes into pixels: a
    // height of 400 and a field of view of 90 degrees give 200 / tan(45) = 200, so a point one
    // unit up at distance one lands on the top edge. Width plays no part, so a wider picture shows
    // more at the sides.
    Projection(const MeshCamera& camera, u32 pictureWidth, u32 pictureHeight)
        : eye(camera.eye), width(pictureWidth), height(pictureHeight)
    {
        forward = camera.target - camera.eye;
        forward.Normalize();
        right = forward.Cross(camera.up);
        if (right.IsNearZero())
            right = forward.GetPerpendicular();
        right.Normalize();
        up = right.Cross(forward);
        focal = 0.5f * static_cast<float>(height) / std::tan(0.5f * camera.fieldOfViewY);
    }

    // x, y in pixels (y down), z the distance along the view direction.
    Vector3 Project(const Vector3& point) const
    {
        const Vector3 d = point - eye;
        const float z = d.Dot(forward);
        const float safeZ = std::max(z, NearDistance);
        // The returned z is the true distance, not the clamped one, so that the caller can tell
        // points behind the eye.
        return Vector3(0.5f * static_cast<float>(width) + d.Dot(right) * focal / safeZ,
                       0.5f * static_cast<float>(height) - d.Dot(up) * focal / safeZ, z);
    }

    const Vector3& GetForward() const { return forward; }
    const Vector3& GetUp() const { return up; }
    const Vector3& GetRight() const { return right; }

private:
    Vector3 eye;
    Vector3 forward;
    Vector3 right;
    Vector3 up;
    float focal = 1.0f;
    u32 width;
    u32 height;
};

class Rasterizer
{
public:
    Rasterizer(const Projection& cameraProjection, u32 pictureWidth, u32 pictureHeight)
        : projection(cameraProjection), width(pictureWidth), height(pictureHeight),
          inverseDepth(size_t(pictureWidth) * pictureHeight, 0.0f),
          colours(size_t(pictureWidth) * pictureHeight, ToColour(MeshRenderer::BackgroundColour))
    {
        // Both lights are directions towards the light and move with the camera: one from the eye,
        // the other from above, to the left and a little in front.
        headlight = -projection.GetForward();
        keyLight = projection.GetUp() * 0.8f + projection.GetRight() * -0.4f - projection.GetForward() * 0.4f;
        keyLight.Normalize();
    }

    void Draw(const BrickMesh& mesh, const Matrix3D& transform, u32 rgb)
    {
        // The placed copy keeps front faces in front even under a mirroring transform, so a
        // mirrored part does not turn up in the back face colour.
        BrickMesh placed;
        placed.Append(mesh, transform);
        const BasicArray<BrickMeshVertex>& vertices = placed.GetVertices();
        std::vector<Vector3> screen;
        screen.reserve(vertices.GetSize());
        for (const BrickMeshVertex& vertex : vertices)
            screen.push_back(projection.Project(vertex.position));
        const Colour front = ToColour(rgb);
        const Colour back = ToColour(BackFaceColour);
        const BasicArray<u32>& indices = placed.GetIndices();
        for (u32 i = 0; i + 2 < indices.GetSize(); i += 3)
        {
            const u32 a = indices[i];
            const u32 b = indices[i + 1];
            const u32 c = indices[i + 2];
            // Triangles reaching behind the eye are left out; previews keep the camera clear.
            if (screen[a].z < NearDistance || screen[b].z < NearDistance || screen[c].z < NearDistance)
                continue;
            DrawTriangle(screen[a], screen[b], screen[c], vertices[a].normal, vertices[b].normal,
                         vertices[c].normal, front, back);
        }
    }

    float GetInverseDepth(u32 x, u32 y) const { return inverseDepth[size_t(y) * width + x]; }
    const Colour& GetColour(u32 x, u32 y) const { return colours[size_t(y) * width + x]; }

private:
    static float Edge(const Vector3& a, const Vector3& b, float x, float y)
    {
        // Twice the signed area of a, b and the point; its sign tells on which side of the line
        // from a to b the point lies.
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    }

    Colour Shade(const Colour& base, Vector3 normal) const
    {
        normal.Normalize();
        // Some light reaches every face. One that looks straight at the eye gets 0.3 + 0.5 + 0.35
        // * 0.41, about 0.94; faces turned between the two lights can pass 1, hence the limit on
        // each channel.
        const float light = 0.3f + 0.5f * std::max(0.0f, normal.Dot(headlight)) +
                            0.35f * std::max(0.0f, normal.Dot(keyLight));
        return Colour{std::min(1.0f, base.r * light), std::min(1.0f, base.g * light),
                      std::min(1.0f, base.b * light)};
    }

    void DrawTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& na,
                      const Vector3& nb, const Vector3& nc, const Colour& front, const Colour& back)
    {
        const float area = Edge(a, b, c.x, c.y);
        // A triangle seen edge on covers no area, and its weights below would divide by zero.
        if (std::fabs(area) < 1e-12f)
            return;
        // With y down, a counter-clockwise front face has negative area here.
        const bool frontFacing = area < 0.0f;
        // Only pixels inside both the triangle's bounds and the picture are visited; a triangle
        // wholly outside leaves an empty range.
        const int minX = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int maxX =
            std::min(static_cast<int>(width) - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int maxY =
            std::min(static_cast<int>(height) - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // One over the distance changes linearly across the screen, which the distance itself does
        // not. Halfway on screen between depths 2 and 4 it is (0.5 + 0.25) / 2 = 0.375, a depth of
        // 2.67 and not 3. Draw passes on no corner nearer than NearDistance, so no divisor is
        // zero.
        const float ia = 1.0f / a.z;
        const float ib = 1.0f / b.z;
        const float ic = 1.0f / c.z;
        for (int y = minY; y <= maxY; ++y)
        {
            for (int x = minX; x <= maxX; ++x)
            {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                // Each corner's weight is the area opposite it as a share of the whole. Dividing
                // by the signed area makes the weights positive inside for either winding, so one
                // test serves front and back faces.
                const float wa = Edge(b, c, px, py) / area;
                const float wb = Edge(c, a, px, py) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                    continue;
                const float depth = wa * ia + wb * ib + wc * ic;
                float& stored = inverseDepth[size_t(y) * width + size_t(x)];
                // A greater inverse depth is nearer. At equal depth the triangle drawn first
                // stays, which settles samples on an edge shared by two triangles.
                if (depth <= stored)
                    continue;
                stored = depth;
                Vector3 normal = na * wa + nb * wb + nc * wc;
                // A back face's normal looks away from the eye; turned round, it is lit like a
                // front.
                if (!frontFacing)
                    normal = -normal;
                colours[size_t(y) * width + size_t(x)] = Shade(frontFacing ? front : back, normal);
            }
        }
    }

    // Held by reference, so the projection must outlive the rasterizer.
    const Projection& projection;
    u32 width;
    u32 height;
    // Zero means nothing drawn yet, as if infinitely far, so the first triangle at a sample always
    // wins.
    std::vector<float> inverseDepth;
    std::vector<Colour> colours;
    Vector3 headlight;
    Vector3 keyLight;
};

// Darkens samples where the depth jumps against a neighbour: the silhouettes and steps
// that make a flat-shaded brick readable.
float OutlineFactor(const Rasterizer& raster, u32 x, u32 y, u32 width, u32 height)
{
    const float centre = raster.GetInverseDepth(x, y);
    float largest = 0.0f;
    const int offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& offset : offsets)
    {
        const int nx = static_cast<int>(x) + offset[0];
        const int ny = static_cast<int>(y) + offset[1];
        if (nx < 0 || ny < 0 || nx >= static_cast<int>(width) || ny >= static_cast<int>(height))
            continue;
        const float neighbour = raster.GetInverseDepth(static_cast<u32>(nx), static_cast<u32>(ny));
        // The difference is taken relative to the nearer depth, so the limit does not depend on
        // the scene's size: 10 against 10.1 gives 0.01 and stays plain, 10 against 10.3 gives
        // 0.029 and is darkened. Against the background it is 1, which darkens both sides of a
        // silhouette. Two empty samples are skipped, as they would divide zero by zero.
        if (centre > 0.0f || neighbour > 0.0f)
            largest = std::max(largest, std::fabs(centre - neighbour) / std::max(centre, neighbour));
    }
    return largest > 0.02f ? 0.55f : 1.0f;
}

} // namespace

MeshCamera MeshCamera::MakeFitting(const BoundingBox& box, const Vector3& viewDirection)
{
    MeshCamera camera;
    Vector3 direction = viewDirection;
    if (direction.IsNearZero())
        direction = Vector3(-1.0f, -0.8f, -1.3f);
    direction.Normalize();
    // Fits a ball round the box, with half its diagonal as radius, into the vertical field of
    // view. The view's edge touches the ball at radius / sin(half the angle): 60 degrees would
    // give twice the radius, and the extra 5 percent leaves a margin. The lower limit keeps the
    // eye off the target for a box without size.
    const float radius = std::max(0.5f * box.GetSize().GetLength(), 0.01f);
    const float distance = radius / std::sin(0.5f * camera.fieldOfViewY) * 1.05f;
    camera.target = box.GetCenter();
    camera.eye = camera.target - direction * distance;
    return camera;
}

u32 MeshImage::GetPixel(u32 x, u32 y) const
{
    // Rows are stored from the top, four bytes a pixel. Nothing checks x and y, so they must lie
    // inside the picture.
    const u8* pixel = rgba.GetData() + (size_t(y) * width + x) * 4;
    return (u32(pixel[0]) << 16) | (u32(pixel[1]) << 8) | u32(pixel[2]);
}

MeshImage MeshRenderer::Render(const BasicArray<MeshRenderItem>& items, const MeshCamera& camera, u32 width,
                               u32 height)
{
    MeshImage image;
    image.width = width;
    image.height = height;
    image.rgba.Resize(width * height * 4, 0);
    if (width == 0 || height == 0)
        return image;

    const u32 sampleWidth = width * Supersampling;
    const u32 sampleHeight = height * Supersampling;
    const Projection projection(camera, sampleWidth, sampleHeight);
    Rasterizer raster(projection, sampleWidth, sampleHeight);
    for (const MeshRenderItem& item : items)
    {
        // An item without a mesh is skipped.
        if (item.mesh)
            raster.Draw(*item.mesh, item.transform, item.colour);
    }

    const float sampleCount = static_cast<float>(Supersampling * Supersampling);
    for (u32 y = 0; y < height; ++y)
    {
        for (u32 x = 0; x < width; ++x)
        {
            Colour sum{0.0f, 0.0f, 0.0f};
            for (u32 sy = 0; sy < Supersampling; ++sy)
            {
                for (u32 sx = 0; sx < Supersampling; ++sx)
                {
                    const u32 px = x * Supersampling + sx;
                    const u32 py = y * Supersampling + sy;
                    const Colour& sample = raster.GetColour(px, py);
                    const float outline = OutlineFactor(raster, px, py, sampleWidth, sampleHeight);
                    sum.r += sample.r * outline;
                    sum.g += sample.g * outline;
                    sum.b += sample.b * outline;
                }
            }
            u8* pixel = image.rgba.GetData() + (size_t(y) * width + x) * 4;
            // No channel exceeds 1 and outlines only darken, so the mean fits a byte. Two white
            // samples and two outlined ones give 3.1 / 4 * 255, rounded to 198.
            pixel[0] = static_cast<u8>(std::lround(255.0f * sum.r / sampleCount));
            pixel[1] = static_cast<u8>(std::lround(255.0f * sum.g / sampleCount));
            pixel[2] = static_cast<u8>(std::lround(255.0f * sum.b / sampleCount));
            pixel[3] = 255;
        }
    }
    return image;
}

} // namespace VARO
