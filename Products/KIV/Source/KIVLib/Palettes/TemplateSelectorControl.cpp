/*
 * Keeps one list of pictures for each brand and lays out the list of the current brand in the
 * grid. Refresh empties the grid, then either adds the kept pictures again or, when the list is
 * empty, builds them from the palette. Palette notices change the current brand's list first and
 * then call Refresh. The brand is asked for anew each time, so a change of brand shows at the next
 * Refresh. Clicks on pictures go out to the item-pressed observers as models.
 */
#include "KIVLib/Palettes/TemplateSelectorControl.h"

#include "Base/MainUpdater.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/DeleteGroupAugmentation.h"
#include "KIVLib/Core/ModelBrand.h"
#include "UI/SliderControl.h"

namespace VARO {

namespace {

constexpr u32 kPictureBufferTransparency = 2;
constexpr u32 kPictureBufferWrapMode = 1;

bool IsOfBrand(const StorageScene2& model, KIVBrands brand)
{
    // The starting value never decides the result: a model whose brand cannot be read matches no
    // brand.
    KIVBrands stored = KIVBrand;
    return ReadBrandFromMeta(model, stored) && stored == brand;
}

} // namespace

TemplateSelectorControl::TemplateSelectorControl(ControlManager* owner, BrickConnectSceneManager* pictureSceneManager,
                                                 BrickPalette* palette, BricksControlItemPressedObserver* observer,
                                                 u32 pictureCursorShape)
    : MatrixLayoutControl(owner), sceneManager(pictureSceneManager), cursorShape(pictureCursorShape)
{
    if (palette)
        BrickPaletteObserver::Connect(palette);
    if (observer)
        observer->Connect(this);
    SetEnable(true);
    SetVisible(true);
    SetActive(true);
    SetMatrixSize(Vector2(kCellSide, kCellSide));
    SetSpacing(kSpacing);
    // Comes last because filling takes the palette from the connection made above, and the
    // pictures take their size from the matrix size.
    Refresh();
}

TemplateSelectorControl::~TemplateSelectorControl() = default;

void TemplateSelectorControl::FinalRelease()
{
    // Pictures stay connected while another brand is shown, so the lists of all brands are walked,
    // not just the grid.
    for (const Pictures& pictures : templates)
    {
        for (const RefPointer<StorageSceneControl>& picture : pictures)
            ControlObserver::Disconnect(picture.Get());
    }
    BricksControlItemPressedNotifier::DetachAllObservers();
    BrickPaletteObserver::Disconnect();
    while (!SliderControlObserver::GetSubjects().IsEmpty())
        SliderControlObserver::Disconnect(SliderControlObserver::GetSubjects().GetLast());
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    MatrixLayoutControl::FinalRelease();
}

KIVBrands TemplateSelectorControl::CurrentBrand()
{
    const ApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetBrand() : KIVBrand;
}

TemplateSelectorControl::Pictures* TemplateSelectorControl::PicturesOf(KIVBrands brand)
{
    // The unsigned cast lets one comparison check both ends: 0 to 2 pass, 3 gives null, and a
    // negative value would turn into a huge one and fail too.
    return static_cast<u32>(brand) < kBrandCount ? &templates[brand] : nullptr;
}

const TemplateSelectorControl::Pictures& TemplateSelectorControl::GetPictures(KIVBrands brand) const
{
    // Static, so the reference returned for an unknown brand stays valid after the call.
    static const Pictures none;
    return static_cast<u32>(brand) < kBrandCount ? templates[brand] : none;
}

void TemplateSelectorControl::Refresh()
{
    // Done before the brand is checked, so an unknown brand leaves an empty grid. The lists keep
    // their own references to the pictures taken out.
    RemoveControls();
    const KIVBrands brand = CurrentBrand();
    Pictures* pictures = PicturesOf(brand);
    if (!pictures)
        return;
    // Empty stands for not filled yet, so a brand without models searches the palette at each
    // Refresh. FillBrand puts its pictures into the grid itself, hence the return before the loop
    // below.
    if (pictures->IsEmpty())
    {
        FillBrand(brand, *pictures);
        return;
    }
    for (const RefPointer<StorageSceneControl>& picture : *pictures)
        AddControl(picture.Get());
}

void TemplateSelectorControl::FillBrand(KIVBrands brand, Pictures& pictures)
{
    BrickPalette* palette = BrickPaletteObserver::GetSubject();
    if (!palette)
        return;
    // A copy: making a picture must not be disturbed by the palette changing meanwhile.
    BasicArray<RefPointer<StorageScene2>> models;
    for (auto entry = palette->GetModelsBegin(); entry != palette->GetModelsEnd(); ++entry)
        models.Append(entry->first);
    for (const RefPointer<StorageScene2>& model : models)
    {
        if (model && IsOfBrand(*model, brand))
            AddDressedTemplate(model.Get(), pictures);
    }
}

void TemplateSelectorControl::AddDressedTemplate(StorageScene2* model, Pictures& pictures)
{
    if (StorageSceneControl* picture = AddTemplate(model, pictures))
        Make<DeleteGroupAugmentation>(picture);
}

StorageSceneControl* TemplateSelectorControl::AddTemplate(StorageScene2* model, Pictures& pictures)
{
    // Made only as a test and dropped on return: a model that yields no palette bricks gets no
    // picture.
    BasicArray<RefPointer<BrickPalette::Brick>> bricks;
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    if (!database || !KIVModelFiles::CreatePaletteBricks(model, database, bricks, false) ||
        bricks.IsEmpty())
        return nullptr;
    const RefPointer<StorageSceneControl> picture = MakePicture(model);
    if (!picture)
        return nullptr;
    AddControl(picture.Get());
    ControlObserver::Connect(picture.Get());
    // This reference keeps the picture alive behind the plain pointer returned below.
    pictures.Append(picture);
    return picture.Get();
}

RefPointer<StorageSceneControl> TemplateSelectorControl::MakePicture(StorageScene2* model)
{
    const RefPointer<StorageSceneControl> picture = Make<StorageSceneControl>(GetManager(), sceneManager);
    // The picture holds this very object, so it never starts a file load, and FindPicture can
    // compare addresses.
    if (!picture->SetStorageScene(model))
        return nullptr;
    picture->SetSize(GetMatrixSize());
    picture->SetParent(this, nullptr);
    picture->SetActive(true);
    picture->SetEnable(true);
    picture->SetVisible(true);
    picture->SetBufferClearColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    picture->SetBufferFormat(kPictureBufferTransparency, kPictureBufferWrapMode, Vector2(2.0f, 1.0f));
    picture->SetBuffered(true);
    picture->SetCursorShape(cursorShape, true);
    return picture;
}

void TemplateSelectorControl::OnModelAdded(const StorageScene2* model)
{
    const KIVBrands brand = CurrentBrand();
    Pictures* pictures = PicturesOf(brand);
    StorageScene2* kept = FindPaletteModel(model);
    // The palette announces a model again when its file changes: one picture is enough.
    if (kept && pictures && IsOfBrand(*kept, brand) && FindPicture(*pictures, kept) == Pictures::npos)
        AddDressedTemplate(kept, *pictures);
    // Lays the grid out again in list order, which puts a picture just added at the end.
    Refresh();
}

StorageScene2* TemplateSelectorControl::FindPaletteModel(const StorageScene2* model) const
{
    const BrickPalette* palette = BrickPaletteObserver::GetSubject();
    if (!palette || !model)
        return nullptr;
    for (auto entry = palette->GetModelsBegin(); entry != palette->GetModelsEnd(); ++entry)
    {
        // Compared by address, so an equal copy of the model is not found.
        if (entry->first.Get() == model)
            return entry->first.Get();
    }
    return nullptr;
}

u32 TemplateSelectorControl::FindPicture(const Pictures& pictures, const StorageScene2* model)
{
    for (u32 index = 0; index < pictures.GetSize(); ++index)
    {
        if (pictures[index]->GetStorageScene() == model)
            return index;
    }
    return Pictures::npos;
}

void TemplateSelectorControl::OnModelRemoved(const StorageScene2* model)
{
    Pictures* pictures = PicturesOf(CurrentBrand());
    const u32 found = pictures ? FindPicture(*pictures, model) : Pictures::npos;
    if (found == Pictures::npos)
        return;
    // A reference of its own, so the picture outlasts its list entry until this method ends.
    const RefPointer<StorageSceneControl> picture = (*pictures)[found];
    // The removal may come from the picture's own delete button, which is still handling
    // its click: the picture goes at the end of the update.
    ReleaseAfterUpdate(picture.Get());
    ControlObserver::Disconnect(picture.Get());
    RemoveControl(picture.Get());
    pictures->Erase(found);
    // If that was the last picture, the list is now empty and Refresh fills it from the palette
    // again.
    Refresh();
}

void TemplateSelectorControl::OnPaletteChanged()
{
    // While the brand has pictures this only lays them out again; the palette is read just for an
    // empty list.
    Refresh();
}

void TemplateSelectorControl::ConnectSlider(SliderControl* slider)
{
    // A slider already followed is not connected twice.
    if (!slider || SliderControlObserver::GetSubjects().Contains(slider))
        return;
    SliderControlObserver::Connect(slider);
    // Applies the slider's present value now instead of waiting for its next change.
    OnConnect(slider);
}

void TemplateSelectorControl::OnConnect(SliderControl* slider)
{
    if (slider)
        ApplyZoom(slider->GetValue());
}

void TemplateSelectorControl::OnValueChanged(SliderControl* /*slider*/, float value, float /*oldValue*/)
{
    ApplyZoom(value);
}

void TemplateSelectorControl::ApplyZoom(float percent)
{
    // Both directions get the same factor, so cells stay square: 50 percent gives 0.5, making a
    // 128 cell 64. The value is not limited here.
    SetScale(Vector2(percent / 100.0f, percent / 100.0f));
}

void TemplateSelectorControl::OnMouseClicked(Control* sender, const Vector2& /*point*/, int button)
{
    if (button != 0)
        return;
    auto* picture = dynamic_cast<StorageSceneControl*>(sender);
    if (!picture)
        return;
    // Holds the model while the observers run, even if one of them makes its picture go away.
    const RefPointer<StorageScene2> model(picture->GetStorageScene());
    if (model)
        NotifyModelItemPressed(model.Get());
}

} // namespace VARO
