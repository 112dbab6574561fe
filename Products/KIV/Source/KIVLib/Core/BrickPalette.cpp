/*
 * Keeps the bricks, bags and models offered per brand, and finds the palette brick that matches a
 * given brick or scene element. Matching rests on a text key of fixed-width fields: order, size,
 * design, then optional part colours and decorations. AddBrick makes the keys of a bag's bricks;
 * AddBag then copies the bag into each bucket of its brand, where bricks with equal keys become
 * one. Lookups rebuild the same text from the other side, so a change to the key must be made in
 * MakeKey and MakeElementKey alike. Volumes and group orders are shared by all palettes.
 */
#include "KIVLib/Core/BrickPalette.h"

#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "KIVLib/Core/ModelBrand.h"

#include <cmath>
#include <mutex>

namespace VARO {

namespace {

// Field widths of the key text. Each holds every value its field can take, so no value
// runs into its neighbour and text order stays number order.
constexpr u32 OrderWidth = 3;
constexpr u32 VolumeWidth = 12;
constexpr u32 DesignWidth = 10;
constexpr u32 MaterialOrderWidth = 10;
constexpr u32 DecorationWidth = 10;
constexpr double LargestVolumeField = 999999999999.0;
constexpr u32 LargestOrder = 999;
constexpr u32 SortByIDDisplayMainGroup = 201;
// The bucket that tells bricks apart by their designs alone.
constexpr BrickPaletteBuckets DesignOnlyBucket = 1;

// Left-pads with zeros: 42 at width 5 gives 00042. A number longer than the width is appended
// whole, so callers must cap their values beforehand.
void AppendPadded(String& out, u64 value, u32 width)
{
    String digits;
    digits.Append(value);
    if (digits.GetLength() < width)
        out.Append(width - digits.GetLength(), u'0');
    out += digits;
}

// Volume x 10, truncated towards zero; below 0 (an inverted box) counts as 0.
u64 VolumeField(float volume)
{
    const double scaled = std::trunc(static_cast<double>(volume) * 10.0);
    // Written as a negated test so that a volume that is not a number also gives 0; converting one
    // to u64 would be undefined. A volume of 12.39 becomes 123.
    if (!(scaled > 0.0))
        return 0;
    return static_cast<u64>(scaled < LargestVolumeField ? scaled : LargestVolumeField);
}

u32 DecorationSurfaceCount(BrickDatabase& database, u32 designID)
{
    const Primitive* primitive = database.GetPrimitive(designID);
    return primitive ? primitive->GetDecorationFaceCount() : 0;
}

void AppendPartText(String& out, BrickDatabase& database, u32 designID, const BasicArray<u32>& materials,
                    const BasicArray<u32>& decorations)
{
    // A 0 after the first colour is written as the first colour, so {21, 0} and {21, 21} share a
    // key.
    for (u32 material : materials)
    {
        const u32 shown = material != 0 || materials.IsEmpty() ? material : materials[0];
        AppendPadded(out, MaterialManual::GetMaterialOrder(shown), MaterialOrderWidth);
    }
    const u32 surfaces = DecorationSurfaceCount(database, designID);
    // Runs over the faces the design has, not the decorations given, so missing entries count as
    // 0: with three faces, {7} and {7, 0, 0} give the same text.
    for (u32 i = 0; i < surfaces; ++i)
        AppendPadded(out, i < decorations.GetSize() ? decorations[i] : 0, DecorationWidth);
}

void AppendOrderAndSize(String& out, u32 mainGroup, float volume)
{
    if (BrickPalette::sortByIDOnly)
        return;
    const u32 display = BrickPalette::GetDisplayMainGroup(mainGroup);
    AppendPadded(out, BrickPalette::GetMainGroupOrder(display), OrderWidth);
    AppendPadded(out, VolumeField(volume), VolumeWidth);
}

// A counted pointer with the brick's key for looking it up. A brick that nothing counts
// yet would be deleted when the pointer lets go, so a copy of its key stands in.
RefPointer<BrickPalette::Brick> KeyProbe(const BrickPalette::Brick& brick)
{
    if (brick.GetRefCount() > 0)
        return RefPointer<BrickPalette::Brick>(const_cast<BrickPalette::Brick*>(&brick));
    RefPointer<BrickPalette::Brick> probe = Make<BrickPalette::Brick>();
    probe->key = brick.key;
    return probe;
}

std::mutex& BrickVolumesMutex()
{
    static std::mutex mutex;
    return mutex;
}

BasicMap<u32, float>& BrickVolumes()
{
    static BasicMap<u32, float> volumes;
    return volumes;
}

} // namespace

// Leaves order and size out of the key, so keys made before a change of this flag do not match
// keys made after it.
bool BrickPalette::sortByIDOnly = false;

BasicMap<u32, u32>& BrickPalette::DisplayMainGroupMap()
{
    static BasicMap<u32, u32> map;
    return map;
}

BasicArray<u32>& BrickPalette::MainGroupOrderList()
{
    static BasicArray<u32> list;
    return list;
}

u32 BrickPalette::GetDisplayMainGroup(u32 mainGroup)
{
    if (sortByIDOnly)
        return SortByIDDisplayMainGroup;
    const u32* display = DisplayMainGroupMap().Lookup(mainGroup);
    return display ? *display : mainGroup;
}

u32 BrickPalette::GetMainGroupOrder(u32 displayMainGroup)
{
    const BasicArray<u32>& list = MainGroupOrderList();
    const u32 index = list.Find(displayMainGroup);
    if (index != BasicArray<u32>::npos)
        return index < LargestOrder ? index : LargestOrder;
    // Unlisted groups sort behind the listed ones and among themselves by number: with 4 listed,
    // group 7 gets 11. The sum is taken in 64 bits so a large group number cannot wrap, and the
    // cap of 999 keeps it within the field's three digits.
    const u64 order = static_cast<u64>(list.GetSize()) + displayMainGroup;
    return order < LargestOrder ? static_cast<u32>(order) : LargestOrder;
}

// Sums the bounding boxes of the bones of the design's parts, so overlapping boxes count twice;
// the result is a size for sorting, not the true volume. A part without a primitive adds nothing.
float BrickPalette::GetBrickVolume(u32 designID, BrickDatabase& database)
{
    // Bags are filled on several threads at once; each design is summed once.
    std::lock_guard<std::mutex> lock(BrickVolumesMutex());
    BasicMap<u32, float>& volumes = BrickVolumes();
    if (const float* known = volumes.Lookup(designID))
        return *known;
    const BrickDatabase::Brick* record = database.GetBrick(designID);
    // Not remembered, so a design the database gains later is still summed on a later call.
    if (!record)
        return 0.0f;
    float volume = 0.0f;
    for (const BrickDatabase::Part& part : record->parts)
    {
        const Primitive* primitive = database.GetPrimitive(part.designID);
        if (!primitive)
            continue;
        for (const Primitive::Bone& bone : primitive->GetBones())
            volume += bone.boundingBox.GetVolume();
    }
    volumes[designID] = volume;
    return volume;
}

// --- Brick -----------------------------------------------------------------------

bool BrickPalette::Brick::SetDesignID(u32 design, BrickDatabase& database)
{
    const BrickDatabase::Brick* record = database.GetBrick(design);
    if (!record)
        return false;
    // Taken from the record rather than the argument, so the brick carries the database's own
    // number.
    designID = static_cast<s32>(record->designID);
    // mainGroup keeps its earlier value when the entry is missing or does not parse as a number.
    if (const String* group = record->keyValues.Lookup(String("maingroupid")))
    {
        u32 parsed = 0;
        u32 pos = 0;
        if (group->ParseUInt32(parsed, pos))
            mainGroup = parsed;
    }
    displayMainGroup = BrickPalette::GetDisplayMainGroup(mainGroup);
    mainGroupOrder = BrickPalette::GetMainGroupOrder(displayMainGroup);
    volume = GetBrickVolume(record->designID, database);
    return true;
}

bool BrickPalette::Brick::IsFlexible() const
{
    for (const RefPointer<Part>& part : parts)
    {
        if (part->IsFlexible())
            return true;
    }
    return false;
}

// Appends to out, which must start empty to give a key. With order 5, volume 12.39 and design 3001
// the text is 005, 000000000123 and 0000003001 run together. A single-part brick can add just its
// colours and decorations; a brick with several parts also adds the part designs.
void BrickPalette::Brick::MakeKey(String& out, BrickDatabase& database, bool withParts) const
{
    AppendOrderAndSize(out, mainGroup, volume);
    AppendPadded(out, static_cast<u32>(designID), DesignWidth);
    if (parts.GetSize() == 1)
    {
        if (withParts)
            AppendPartText(out, database, parts[0]->designID, parts[0]->materials, parts[0]->decorations);
        return;
    }
    const BrickDatabase::Brick* record = database.GetBrick(static_cast<u32>(designID));
    if (!record)
        return;
    // Follows the record's part order, not the brick's own, so the same parts listed differently
    // give the same key. Parts are matched by design number.
    for (const BrickDatabase::Part& entry : record->parts)
    {
        AppendPadded(out, entry.designID, DesignWidth);
        if (!withParts)
            continue;
        for (const RefPointer<Part>& part : parts)
        {
            if (part->designID == entry.designID)
            {
                AppendPartText(out, database, part->designID, part->materials, part->decorations);
                break;
            }
        }
    }
}

// --- Bag -------------------------------------------------------------------------

BrickPalette::Bag::Bag(const Bag& other)
    : Object(), path(other.path), name(other.name), secondName(other.secondName), brand(other.brand),
      version(other.version), models(other.models), countable(other.countable), brandFilter(other.brandFilter)
{
}

void BrickPalette::Bag::AddBrick(Brick& brick, u32 quantity, BrickDatabase& database)
{
    // The design must be set before, as the key is made from the brick's present fields. Bags of a
    // Brontel brand get keys without colours and decorations, so bricks of one design count as one
    // there.
    brick.MakeKey(brick.key, database, !IsBrontelBrand(static_cast<KIVBrands>(brand)));
    AddBrickQuantity(brick, quantity);
}

BrickPalette::BrickQuantities::const_iterator BrickPalette::Bag::FindEntry(const Brick& brick) const
{
    return bricks.Find(KeyProbe(brick));
}

void BrickPalette::Bag::AddBrickQuantity(const Brick& brick, u32 quantity)
{
    // The cast is needed to take a count on the brick. Equal keys add up: 3 and then 2 of a brick
    // leave one entry of 5.
    RefPointer<Brick> key(const_cast<Brick*>(&brick));
    if (u32* held = bricks.Lookup(key))
        *held += quantity;
    else
        bricks.Insert(key, quantity);
}

bool BrickPalette::Bag::ContainsBrick(const Brick& brick) const
{
    return FindEntry(brick) != bricks.end();
}

u32 BrickPalette::Bag::GetQuantity(const Brick& brick) const
{
    const auto entry = FindEntry(brick);
    return entry != bricks.end() ? entry->second : 0;
}

// --- BrickPalette ----------------------------------------------------------------

BrickPalette::BrickPalette(KIVBrands brand) : currentBrand(brand), currentBucket(GetPaletteBrand(brand)) {}

BrickPalette::~BrickPalette() = default;

void BrickPalette::FinalRelease()
{
    DetachAllObservers();
    NotifierT::FinalRelease();
}

void BrickPalette::AddBag(const Bag& bag)
{
    BasicArray<u32> buckets;
    GetPaletteBrands(buckets, static_cast<KIVBrands>(bag.brand));
    for (u32 bucket : buckets)
        AddBagToBucket(bag, bucket);
}

void BrickPalette::AddBagToBucket(const Bag& bag, BrickPaletteBuckets bucket)
{
    // The copy constructor leaves out the bricks and the material grid. The bricks are entered
    // again as the bucket's own palette bricks, so bags with equal bricks point to one shared
    // object.
    RefPointer<Bag> copy = Make<Bag>(bag);
    for (const auto& entry : bag.GetBricks())
        copy->AddBrickQuantity(*AddBrickToBucket(*entry.first, bucket), entry.second);
    bags[bucket].Append(copy);
    // Read from the original, since the copy has no grid; a later bag with its own grid replaces
    // the earlier one.
    if (bag.brandFilter && bag.materialGrid.HasCurrentRows())
        materialGrids[bucket] = bag.materialGrid;
    if (IsNotifying(bucket))
        Notify(&BrickPaletteObserver::OnBagAdded, static_cast<const Bag*>(copy.Get()));
}

// Returns the brick the bucket holds for this key: the given one when it is new, otherwise the
// earlier one, which takes over the item numbers if it has none. The pointer is not counted; the
// bucket's set keeps the brick. Observers may be told in both cases.
BrickPalette::Brick* BrickPalette::AddBrickToBucket(Brick& brick, BrickPaletteBuckets bucket)
{
    Bricks& set = bricks[bucket];
    RefPointer<Brick> candidate(&brick);
    auto found = set.Find(candidate);
    Brick* paletteBrick = &brick;
    if (found == set.end())
        set.Insert(candidate);
    else
    {
        paletteBrick = found->Get();
        if (paletteBrick->itemNos.IsEmpty())
            paletteBrick->itemNos = brick.itemNos;
    }
    if (IsNotifying(bucket))
        Notify(&BrickPaletteObserver::OnBrickAdded, static_cast<const Brick*>(paletteBrick));
    return paletteBrick;
}

void BrickPalette::AddModel(StorageScene2* model, const Path& path)
{
    KIVBrands brand = KIVBrand;
    if (!model || !ReadBrandFromMeta(*model, brand))
        return;
    const u32 index = FindModel(model);
    if (index == Models::npos)
        models.Append(MakePair(RefPointer<StorageScene2>(model), path));
    else
        models[index].second = path;
    // Models of other brands are stored too but not announced; a model already known is announced
    // again after its path is replaced.
    if (!updatesHeld && brand == currentBrand)
        Notify(&BrickPaletteObserver::OnModelAdded, static_cast<const StorageScene2*>(model));
}

bool BrickPalette::RemoveModel(const StorageScene2* model)
{
    const u32 index = FindModel(model);
    // An unknown model counts as removed, so false means just that the file could not be deleted.
    // Even then the model leaves the list below.
    if (index == Models::npos)
        return true;
    const Path path = models[index].second;
    const bool removed = path.Remove(false);
    if (!removed)
    {
        String line("BrickPalette: Could not delete the model file ");
        line += path.GetString(true);
        Trace(line);
    }
    // The entry holds the model's last palette reference: keep it alive for the observers.
    RefPointer<StorageScene2> keep = models[index].first;
    models.Erase(index);
    Notify(&BrickPaletteObserver::OnModelRemoved, model);
    return removed;
}

u32 BrickPalette::FindModel(const StorageScene2* model) const
{
    for (u32 i = 0; i < models.GetSize(); ++i)
    {
        if (models[i].first.Get() == model)
            return i;
    }
    return Models::npos;
}

const BrickPalette::Brick* BrickPalette::FindKey(const String& key, BrickPaletteBuckets bucket)
{
    RefPointer<Brick> probe = Make<Brick>();
    probe->key = key;
    Bricks& set = bricks[bucket];
    const auto found = set.Find(probe);
    return found != set.end() ? found->Get() : nullptr;
}

const BrickPalette::Brick* BrickPalette::FindBrick(const Brick& brick, BrickDatabase& database)
{
    return FindBrickForBucket(brick, database, currentBucket);
}

const BrickPalette::Brick* BrickPalette::FindBrickForBucket(const Brick& brick, BrickDatabase& database,
                                                            BrickPaletteBuckets bucket)
{
    String key;
    // For bucket 1 the key leaves out colours and decorations, so a brick matches there by design
    // whatever its colours.
    brick.MakeKey(key, database, bucket != DesignOnlyBucket);
    if (const Brick* offered = FindKey(key, bucket))
        return offered;
    // The library bricks are keyed without part text as well, so just this bucket can fall back on
    // them.
    if (bucket != DesignOnlyBucket)
        return nullptr;
    RefPointer<Brick> probe = Make<Brick>();
    probe->key = key;
    const auto found = libraryBricks.Find(probe);
    return found != libraryBricks.end() ? found->Get() : nullptr;
}

void BrickPalette::AddLibraryBrick(Brick& brick, BrickDatabase& database)
{
    brick.key = String();
    brick.MakeKey(brick.key, database, false);
    const RefPointer<Brick> candidate(&brick);
    if (libraryBricks.Find(candidate) == libraryBricks.end())
        libraryBricks.Insert(candidate);
}

const BrickPalette::Brick* BrickPalette::FindSceneBrick(const PrimitiveElementBrick& element,
                                                        BrickDatabase& database)
{
    return FindSceneBrickForBucket(element, database, currentBucket);
}

namespace {

// The key of a brick record: order, size, design and part count from its palette brick,
// colours and decorations from the record.
bool MakeElementKey(const PrimitiveElementBrick& element, String& out, BrickDatabase& database,
                    bool withParts)
{
    const auto* brick = dynamic_cast<const BrickPalette::Brick*>(element.GetPaletteBrick());
    // An element whose palette brick is absent or of another type has no key, and the lookup gives
    // null.
    if (!brick)
        return false;
    // From here on the fields must match MakeKey one for one; a differing width or order would
    // make lookups miss silently.
    AppendOrderAndSize(out, brick->mainGroup, brick->volume);
    AppendPadded(out, static_cast<u32>(brick->designID), DesignWidth);
    const u32 partCount = brick->GetNumberOfParts();
    if (partCount == 1)
    {
        if (withParts)
            AppendPartText(out, database, element.GetPart(0)->designID, element.GetPartMaterials(0),
                           element.GetPartDecorations(0));
        return true;
    }
    const BrickDatabase::Brick* record = database.GetBrick(static_cast<u32>(brick->designID));
    if (!record)
        return true;
    for (const BrickDatabase::Part& entry : record->parts)
    {
        AppendPadded(out, entry.designID, DesignWidth);
        if (!withParts)
            continue;
        for (u32 i = 0; i < partCount; ++i)
        {
            if (element.GetPart(i)->designID == entry.designID)
            {
                AppendPartText(out, database, entry.designID, element.GetPartMaterials(i),
                               element.GetPartDecorations(i));
                break;
            }
        }
    }
    return true;
}

} // namespace

const BrickPalette::Brick* BrickPalette::FindSceneBrickForBucket(const PrimitiveElementBrick& element,
                                                                 BrickDatabase& database,
                                                                 BrickPaletteBuckets bucket)
{
    String key;
    if (!MakeElementKey(element, key, database, bucket != 1))
        return nullptr;
    return FindKey(key, bucket);
}

const MaterialGrid& BrickPalette::GetMaterialGrid(BrickDatabase& database)
{
    if (const MaterialGrid* grid = materialGrids.Lookup(currentBucket))
        return *grid;
    MaterialGrid grid;
    for (const RefPointer<Brick>& brick : bricks[currentBucket])
    {
        for (const RefPointer<Part>& part : brick->parts)
        {
            for (u32 material : part->materials)
            {
                // 0 stands for the part's first colour, as in the key, and adds none of its own.
                if (material != 0)
                    grid.AddMaterial(material, database);
            }
        }
    }
    grid.LayOut(MaterialGrid::DefaultWidth);
    // Returns the stored grid, not the local one, so the reference outlives this call.
    return materialGrids[currentBucket] = grid;
}

void BrickPalette::EndUpdate()
{
    // Cleared before the notice, so models an observer adds in answer to it can be announced. The
    // single notice stands in for those held back.
    updatesHeld = false;
    Notify(&BrickPaletteObserver::OnPaletteChanged);
}

void BrickPalette::OnBrandChanged(KIVBrands brand)
{
    currentBrand = brand;
    // Brand and bucket change together before the notice, so observers that look up bricks during
    // it get the new brand's.
    currentBucket = GetPaletteBrand(brand);
    Notify(&BrickPaletteObserver::OnPaletteChanged);
}

} // namespace VARO
