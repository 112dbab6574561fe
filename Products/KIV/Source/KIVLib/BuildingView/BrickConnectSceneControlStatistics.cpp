/*
 * Shows two developer text panels over the view, one with scene counts and triangle totals, the
 * other paging through preferences, service addresses and versions. MakeDeveloperPanel creates
 * both, and each update sets the text, fits the panel to it and places it again. The statistics
 * panel is switched on and off as a whole. The report panel moves one page per call, with
 * developerReportPage naming the page to show next, and is removed after the last one.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Version.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/DeveloperReportSource.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Platform/Qt/Application.h"
#include "Render/OpenGLRender/Mesh.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

constexpr u32 kDeveloperPanelFont = 6;
constexpr float kRightPanelOffset = 60.0f;
// Dark text that reads on the light view.
const Color kDeveloperPanelText(0.12f, 0.13f, 0.16f, 1.0f);

// Counts three indices per triangle, so 36 indices give 12. A null drawable, one that is not a
// SingleMesh, or a mesh without a buffer counts as zero.
u32 TrianglesOf(const Object* drawable)
{
    const auto* mesh = dynamic_cast<const SingleMesh*>(drawable);
    const VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    return buffer ? buffer->GetIndexCount() / 3 : 0;
}

void AppendLine(String& text, const char* label, u32 value)
{
    text += label;
    text.Append(value);
    text += "\r\n";
}

// Adds no separators of its own, so the labels must carry them: "RigidElements: ", 12, ",
// connections: " and 30 give "RigidElements: 12, connections: 30".
void AppendLine(String& text, const char* label, u32 value, const char* secondLabel, u32 second)
{
    text += label;
    text.Append(value);
    text += secondLabel;
    text.Append(second);
    text += "\r\n";
}

String VersionText(const Version& version)
{
    String text;
    ToString(version, text);
    return text;
}

} // namespace

// The palette and the tool panels float over the view's left side, its top and its bottom
// corner; the middle of the right side and the centre stay free. Placed again after every
// resize, since the anchors place the panel by the size it has when they are set.
void BrickConnectSceneControl::PlaceDeveloperPanel(RenderControl& panel, int horizontalAlignment)
{
    // The right-hand panel starts right of the middle: its measured width may fall short of
    // the drawn text, so its left edge is the one placed.
    if (horizontalAlignment == AlignFar)
        panel.SetAnchor(AxisHorizontal, AlignNear, AlignMiddle, kRightPanelOffset, nullptr);
    else
        panel.SetAnchor(AxisHorizontal, AlignMiddle, AlignMiddle, 0.0f, nullptr);
    panel.SetAnchor(AxisVertical, AlignMiddle, AlignMiddle, 0.0f, nullptr);
}

RefPointer<RenderControl> BrickConnectSceneControl::MakeDeveloperPanel(int horizontalAlignment)
{
    RefPointer<RenderControl> panel = Make<RenderControl>(GetManager());
    // Callers have to accept null. ToggleStatisticsPanel then simply has no panel, and its next
    // call tries again.
    if (!panel->OnCreate() || !panel->Create(this, nullptr, Control::StyleShown, Rect(), 0, false))
        return nullptr;
    PlaceDeveloperPanel(*panel, horizontalAlignment);
    panel->SetTransparent(true);
    panel->SetBlendColor(kDeveloperPanelText);
    InvalidateView();
    ApplicationServices* services = ApplicationServices::Get();
    // A missing font is not an error; the panel is returned with the font it already has.
    if (Font* font = services ? services->GetFont(kDeveloperPanelFont) : nullptr)
        panel->SetFont(font);
    return panel;
}

void BrickConnectSceneControl::ToggleStatisticsPanel()
{
    if (statisticsPanel)
    {
        // Detached from the view before the reference is dropped, since the panel was created as a
        // child of this view.
        statisticsPanel->SetParent(nullptr, nullptr);
        statisticsPanel = nullptr;
        InvalidateView();
        return;
    }
    statisticsPanel = MakeDeveloperPanel(AlignFar);
    // The panel is created without text, so it is filled at once.
    UpdateStatistics();
}

u32 BrickConnectSceneControl::CountSceneryTriangles() const
{
    u32 triangles = 0;
    for (const SceneryElement& element : sceneryElements)
    {
        // Counts what is placed, not what is stored: a mesh placed twice is added twice.
        for (const PlacedMesh& placed : element.meshes)
            triangles += TrianglesOf(placed.mesh.Get());
    }
    return triangles;
}

u32 BrickConnectSceneControl::CountBrickTriangles() const
{
    // Without mesh records the result is zero for flex parts as well.
    if (meshRecords.IsEmpty() || !showBricks)
        return 0;
    u32 triangles = 0;
    // This switch covers only the mesh records; the flex parts below are counted whether it is on
    // or off.
    if (showBrickMeshes)
    {
        for (const BIBrick& record : meshRecords)
        {
            for (const BasicArray<PlacedMesh>* list : {&record.meshes, &record.secondaryMeshes, &record.highlightMeshes})
            {
                for (const PlacedMesh& placed : *list)
                    triangles += TrianglesOf(placed.mesh.Get());
            }
        }
    }
    for (KIVPart* part : flexParts)
    {
        // Leaves out hidden parts, parts that belong to another scene and, in isolate mode, parts
        // that are not isolated, so the total leaves out what those settings exclude.
        if (part->IsHidden() || part->GetScene() != scene.Get())
            continue;
        if (isolateMode && !IsPartIsolated(part))
            continue;
        for (const KIVPart::FlexSurface& surface : part->flexSurfaces)
        {
            // The mesh only decides whether the surface counts; the number comes from its
            // drawable.
            if (surface.mesh)
                triangles += TrianglesOf(surface.drawable.Get());
            if (surface.decal)
                triangles += TrianglesOf(surface.decal.Get());
        }
    }
    return triangles;
}

String BrickConnectSceneControl::FormatStatistics(const Scene::Statistics& s, u32 brickTriangles,
                                                  u32 sceneryTriangles)
{
    String text;
    AppendLine(text, "HingedElements: ", s.hingedElements);
    AppendLine(text, "RigidElements: ", s.rigidElements, ", connections: ", s.rigidConnections);
    AppendLine(text, "PrimitiveRigidElements: ", s.primitiveRigidElements, ", connections: ",
               s.primitiveRigidConnections);
    AppendLine(text, "PrimitiveElements: ", s.primitiveElements, ", connections: ", s.primitiveConnections);
    AppendLine(text, "ConnectionFields: ", s.connectionFields, ", connections: ", s.fieldConnections);
    AppendLine(text, "UniqueBricks: ", s.uniqueBricks);
    AppendLine(text, "UniqueParts: ", s.uniqueParts);
    AppendLine(text, "UniqueBones: ", s.uniqueBones);
    AppendLine(text, "UniqueMaterials: ", s.uniqueMaterials);
    AppendLine(text, "UniqueDecorations: ", s.uniqueDecorations);
    AppendLine(text, "InstanceBricks: ", s.instanceBricks);
    AppendLine(text, "InstanceParts: ", s.instanceParts);
    AppendLine(text, "InstanceBones: ", s.instanceBones);
    AppendLine(text, "InstanceMaterials: ", s.instanceMaterials);
    AppendLine(text, "InstanceDecorations: ", s.instanceDecorations);
    AppendLine(text, "Default collision volumes: ", s.defaultCollisionVolumes, ", active: ", s.activeCollisionVolumes);
    AppendLine(text, "Brick triangles: ", brickTriangles);
    AppendLine(text, "Scenery triangles: ", sceneryTriangles);
    return text;
}

void BrickConnectSceneControl::UpdateStatistics()
{
    // Without a panel nothing is gathered, so a call while statistics are off costs next to
    // nothing.
    if (!statisticsPanel)
        return;
    ++statisticsRuns;
    Scene::Statistics statistics;
    // During loading, or without a scene, the counts keep their defaults, while the triangle
    // totals are still worked out.
    if (scene && !IsLoadingModel())
        scene->GetStatistics(statistics);
    statisticsText = FormatStatistics(statistics, CountBrickTriangles(), CountSceneryTriangles());
    statisticsPanel->SetText(statisticsText);
    // Text, size, placement: each step depends on the one before, so the order must stay.
    statisticsPanel->ResizeToFitText(0);
    PlaceDeveloperPanel(*statisticsPanel, AlignFar);
}

void BrickConnectSceneControl::ShowNextDeveloperReportPage()
{
    if (!developerReportPanel)
        developerReportPanel = MakeDeveloperPanel(AlignMiddle);
    // False means the last page has already been shown. Successive calls show the preferences,
    // show the service values, remove the panel, and then start again with the preferences.
    if (!UpdateDeveloperReport() && developerReportPanel)
    {
        developerReportPanel->SetParent(nullptr, nullptr);
        developerReportPanel = nullptr;
        InvalidateView();
    }
}

bool BrickConnectSceneControl::UpdateDeveloperReport()
{
    // Returns true although nothing was shown, because there is no panel to close; the page number
    // does not move either.
    if (!developerReportPanel)
        return true;
    String text;
    if (developerReportPage == 0)
    {
        text = "\nPreference values:\n";
        // Without a store the page shows just its heading.
        if (const RefPointer<PreferencesStore> store = PreferencesStore::Get())
            store->DumpValues(text);
    }
    else if (developerReportPage == 1)
    {
        text = "\nKIVCommunicator values:\n";
        if (DeveloperReportSource* source = DeveloperReportSource::Get())
            text += source->GetCommunicatorValues();
        for (KIVBrands brand : {KIVBrand, QuorvikBrand, BrontelBrand})
            text += GetBrandURLText(brand);
        text += "\n\nVersions:\n   Brickset: ";
        BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
        text += VersionText(database ? database->GetBrickSetVersion() : Version());
        text += "\n   Application: ";
        u32 numbers[4] = {0, 0, 0, 0};
        Application* application = Application::Get();
        if (!application || !application->GetVersion(numbers))
            numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
        text += VersionText(Version{numbers[0], numbers[1], numbers[2], numbers[3]});
    }
    else
    {
        // Back to the first page, so the next request starts the round again.
        developerReportPage = 0;
        return false;
    }
    // Moves on only when a page was shown. Each successful call turns the page, so this method
    // cannot be used to refresh the current one.
    ++developerReportPage;
    developerReportText = text;
    developerReportPanel->SetText(text);
    developerReportPanel->ResizeToFitText(0);
    PlaceDeveloperPanel(*developerReportPanel, AlignMiddle);
    return true;
}

String BrickConnectSceneControl::GetBrandURLText(KIVBrands brand) const
{
    String name;
    // A value beyond the last known brand is not converted, and its name stays empty.
    if (brand <= BrontelBrand)
        ToString(brand, name);
    DeveloperReportSource* source = DeveloperReportSource::Get();
    String text("   Brand - ");
    text += name;
    text += ":\n      GetUploadModelURL = ";
    // Without a source the labels are still written, with nothing after them, so the layout of the
    // page stays the same.
    if (source)
        text += source->GetUploadModelURL(brand);
    text += "\n      GetCheckPriceURL = ";
    if (source)
        text += source->GetCheckPriceURL(brand);
    text += "\n";
    return text;
}

} // namespace VARO
