#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/KIVBrands.h"
#include "Base/Less.h"
#include "Base/Notifier.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "Connectivity/AbstractPaletteBrick.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Core/MaterialGrid.h"
#include "KIVLib/Core/PaletteBrick.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

class BrickDatabase;
class BrickPaletteObserver;
class PrimitiveElementBrick;

// The palette of one brand group.
using BrickPaletteBuckets = u32;

// Every brick the user can take into the building view, in bags, for each brand group
// (bucket). Bags are filled on loading threads and added here on the main thread; the
// palette then refers to one brick object per key and bucket.
class BrickPalette : public NotifierT<BrickPalette, BrickPaletteObserver>
{
public:
    using Part = PaletteBrickPart;

    // One palette brick: a design of the brick database with its parts and the key text
    // that identifies and orders it.
    class Brick : public PaletteBrick, public AbstractPaletteBrick
    {
    public:
        Brick() = default;

        s32 GetDesignID() const { return designID; }
        u32 GetNumberOfParts() override { return parts.GetSize(); }
        // index below GetNumberOfParts.
        Part* GetPart(u32 index) override { return parts[index].Get(); }
        u32 GetNumberOfParts() const { return parts.GetSize(); }
        const Part* GetPart(u32 index) const { return parts[index].Get(); }

        // False, brick unchanged, when the database has no such design; else fills the
        // design, main groups, their order and the volume.
        bool SetDesignID(u32 designID, BrickDatabase& database);
        u32 GetMainGroupID() const { return mainGroup; }
        u32 GetDisplayMainGroup() const { return displayMainGroup; }
        u32 GetMainGroupOrder() const { return mainGroupOrder; }
        float GetVolume() const { return volume; }
        const String& GetKey() const override { return key; }
        const String& GetItemNos() const override { return itemNos; }
        bool IsFlexible() const override;

        // Appends the brick's key text; withParts adds colours and decorations.
        void MakeKey(String& out, BrickDatabase& database, bool withParts) const;

        s32 designID = -1;
        String itemNos;
        BasicArray<RefPointer<Part>> parts;
        u32 mainGroup = 0;
        float volume = 0.0f;
        u32 displayMainGroup = 0;
        u32 mainGroupOrder = 0;
        // Made when the brick joins its bag and not changed afterwards.
        String key;
    };

    // Orders bricks by their key texts: bricks of equal keys are one palette entry.
    struct BrickLess
    {
        bool operator()(const Brick* a, const Brick* b) const { return a->key < b->key; }
        bool operator()(const RefPointer<Brick>& a, const RefPointer<Brick>& b) const
        {
            return a->key < b->key;
        }
    };

    using BrickQuantities = BasicMap<RefPointer<Brick>, u32, BrickLess>;

    // A named set of bricks with a quantity each.
    class Bag : public virtual Object
    {
    public:
        Bag() = default;
        // The description and the models, without grid and bricks.
        Bag(const Bag& other);
        Bag& operator=(const Bag&) = delete;

        void ClearBricks() { bricks.Clear(); }
        // Gives a brick that is in no bag yet its key, then adds the quantity.
        void AddBrick(Brick& brick, u32 quantity, BrickDatabase& database);
        void AddBrickQuantity(const Brick& brick, u32 quantity);
        bool ContainsBrick(const Brick& brick) const;
        u32 GetQuantity(const Brick& brick) const;
        bool IsCountable() const { return countable; }
        bool IsEmpty() const { return bricks.IsEmpty(); }
        BrickQuantities::const_iterator GetBricksBegin() const { return bricks.begin(); }
        BrickQuantities::const_iterator GetBricksEnd() const { return bricks.end(); }
        const BrickQuantities& GetBricks() const { return bricks; }

        Path path;
        String name;
        String secondName;
        s32 brand = -1;
        Version version{0, 0, 0, 0};
        BasicArray<RefPointer<StorageScene2>> models;
        bool countable = false;
        bool brandFilter = false;
        MaterialGrid materialGrid;

    private:
        BrickQuantities::const_iterator FindEntry(const Brick& brick) const;

        BrickQuantities bricks;
    };

    using Bags = BasicArray<RefPointer<Bag>>;
    using Bricks = BasicSet<RefPointer<Brick>, BrickLess>;
    // Saved models with their files, in the order they were first added.
    using Models = BasicArray<Pair<RefPointer<StorageScene2>, Path>>;

    // Starts with the bucket of the brand the application runs as.
    explicit BrickPalette(KIVBrands currentBrand);
    ~BrickPalette() override;
    BrickPalette(const BrickPalette&) = delete;
    BrickPalette& operator=(const BrickPalette&) = delete;

    void FinalRelease() override;

    void AddBag(const Bag& bag);
    // A model without a brand in its meta data is not kept.
    void AddModel(StorageScene2* model, const Path& path);
    // Forgets the model and deletes its file; false when the model is held but its file
    // could not be deleted (the model is forgotten all the same).
    bool RemoveModel(const StorageScene2* model);
    Models::const_iterator GetModelsBegin() const { return models.begin(); }
    Models::const_iterator GetModelsEnd() const { return models.end(); }

    // Keeps a brick of the brick library whether or not a bag offers it, told apart by its
    // design alone, so that a model holding it loads. Never listed and never announced.
    void AddLibraryBrick(Brick& brick, BrickDatabase& database);

    const Brick* FindBrick(const Brick& brick, BrickDatabase& database);
    // The design-only bucket falls back on the library's bricks: what a load looks for last
    // is whether the brick library holds the brick at all.
    const Brick* FindBrickForBucket(const Brick& brick, BrickDatabase& database, BrickPaletteBuckets bucket);
    const Brick* FindSceneBrick(const PrimitiveElementBrick& element, BrickDatabase& database);
    const Brick* FindSceneBrickForBucket(const PrimitiveElementBrick& element, BrickDatabase& database,
                                         BrickPaletteBuckets bucket);

    const MaterialGrid& GetMaterialGrid(BrickDatabase& database);

    void BeginUpdate() { updatesHeld = true; }
    // Releases any number of BeginUpdate calls and sends one OnPaletteChanged.
    void EndUpdate();
    bool AreUpdatesHeld() const { return updatesHeld; }

    BrickPaletteBuckets GetCurrentBucket() const { return currentBucket; }
    Bags::const_iterator GetBagsBegin() { return bags[currentBucket].begin(); }
    Bags::const_iterator GetBagsEnd() { return bags[currentBucket].end(); }
    u32 GetNumberOfBags() { return bags[currentBucket].GetSize(); }
    const Bags& GetBags(BrickPaletteBuckets bucket) { return bags[bucket]; }
    Bricks::const_iterator GetBricksBegin() { return bricks[currentBucket].begin(); }
    Bricks::const_iterator GetBricksEnd() { return bricks[currentBucket].end(); }
    const Bricks& GetBricks(BrickPaletteBuckets bucket) { return bricks[bucket]; }

    // The application calls this after its brand changed.
    virtual void OnBrandChanged(KIVBrands brand);

    // Reads "MainGroupDividers/MainGroups.xml" of the brick database folder into the
    // main-group tables; true when the whole file was read.
    static bool LoadMainGroupMap(Directory& databaseFolder);

    // Process-wide: set before palettes load, then only read.
    static bool sortByIDOnly;
    static BasicMap<u32, u32>& DisplayMainGroupMap();
    static BasicArray<u32>& MainGroupOrderList();
    // The group a main group is shown under.
    static u32 GetDisplayMainGroup(u32 mainGroup);
    // The place of a display main group in the palette order, at most 999.
    static u32 GetMainGroupOrder(u32 displayMainGroup);
    // The summed bone volumes of a design, computed once per process; 0 for a design
    // the database lacks.
    static float GetBrickVolume(u32 designID, BrickDatabase& database);

private:
    void AddBagToBucket(const Bag& bag, BrickPaletteBuckets bucket);
    Brick* AddBrickToBucket(Brick& brick, BrickPaletteBuckets bucket);
    const Brick* FindKey(const String& key, BrickPaletteBuckets bucket);
    u32 FindModel(const StorageScene2* model) const;
    bool IsNotifying(BrickPaletteBuckets bucket) const { return !updatesHeld && bucket == currentBucket; }

    KIVBrands currentBrand;
    BrickPaletteBuckets currentBucket;
    BasicMap<BrickPaletteBuckets, Bags> bags;
    BasicMap<BrickPaletteBuckets, Bricks> bricks;
    // Filled while the palettes load, then only read, also by a model's loading thread.
    Bricks libraryBricks;
    Models models;
    BasicMap<BrickPaletteBuckets, MaterialGrid> materialGrids;
    bool updatesHeld = false;
};

} // namespace VARO
