#pragma once

namespace VARO {

// Whether the kit layer offers a kit operation the physics code relies on.
enum class KitOperationStatus
{
    Provided,
    // Only tunes the original kit; Bullet has no such setting.
    Dropped,
    // Kept on the list; the layer gains it with the physics code that calls it.
    NotYetBuilt,
};

struct KitOperation
{
    const char* name;
    KitOperationStatus status;
    // Where it lives, or why it is dropped.
    const char* note;
};

// Every kit operation the physics code calls, in one table so the list cannot shrink unseen.
class KitOperations
{
public:
    static const KitOperation* GetAll(int& count);
};

} // namespace VARO
