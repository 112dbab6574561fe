#pragma once

#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Color.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/Types.h"

namespace VARO {

class Directory;
class XMLDOMNodeAString;

// The brick database's materials: a colour and a material type per material ID, from
// "Materials.xml" or the built-in table, and the set of current materials from
// "CurrentMaterials.xml". Built once, then only read.
class MaterialManual : public virtual Object
{
public:
    enum MaterialType : u32
    {
        shinyPlastic = 0,
        mattePlastic = 1,
        shinySteel = 2,
        brushedSteel = 3,
        glitter = 4,
        matteSteel = 5,
    };

    // What the renderer needs of a material.
    struct Properties
    {
        Color color;
        Color ambient;
        Color specular;
        Color emissive;
        float shininess = 0.0f;
    };

    using MaterialTable = BasicMap<u32, Pair<Color, MaterialType>, Less<u32>>;

    static constexpr u32 BuiltInMaterialCount = 168;
    static constexpr u32 DisplayOrderLength = 171;

    // Orders material IDs by their place in the palettes' display order.
    struct OrderedMaterialLess
    {
        bool operator()(u32 a, u32 b) const { return GetMaterialOrder(a) < GetMaterialOrder(b); }
    };

    // Reads the two files of the database folder.
    explicit MaterialManual(Directory* databaseDirectory);

    bool GetMaterialProperties(u32 materialID, Properties& out) const;
    bool GetMaterialType(u32 materialID, MaterialType& out) const;
    bool HasMaterial(u32 materialID) const { return materials.Contains(materialID); }
    const Color* GetMaterialColor(u32 materialID) const;
    const MaterialTable& GetMaterials() const { return materials; }
    const BasicSet<u32, Less<u32>>& GetCurrentMaterials() const { return currentMaterials; }

    // The index in the display order; IDs not listed sort after all listed ones, by ID.
    static u32 GetMaterialOrder(u32 materialID);
    // The name of a type as "Materials.xml" writes it.
    static const char* GetMaterialTypeName(MaterialType type);

private:
    bool ReadMaterials(Directory* databaseDirectory);
    void ReadMaterial(const XMLDOMNodeAString& element);
    void FillBuiltInMaterials();
    void ReadCurrentMaterials(Directory* databaseDirectory);

    MaterialTable materials;
    BasicSet<u32, Less<u32>> currentMaterials;
};

} // namespace VARO
