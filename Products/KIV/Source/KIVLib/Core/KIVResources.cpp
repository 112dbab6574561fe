/*
 * Hands out textures, sounds and PNG data, and keeps a cached copy of the sound preference. The
 * shared instance comes from the object registry and connects itself to the preferences, whose
 * notifications refresh the cached value. LoadSound depends on that value, while the texture and
 * PNG helpers are static and use no instance state. Failures come back as null pointers.
 */
#include "KIVLib/Core/KIVResources.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectFactory.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Platform/Qt/ImageEncoder.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/SimpleSound.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kResourceFolder = 8;

class KIVResourcesInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return RefPointer<Object>(new KIVResources()); }
};

} // namespace

KIVResources* KIVResources::Get()
{
    KIVResourcesInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("KIVR"), instantiator);
    // Null when the registered object is of another type.
    return dynamic_cast<KIVResources*>(object.Get());
}

KIVResources::KIVResources()
{
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        Connect(preferences.Get());
}

KIVResources::~KIVResources()
{
    Disconnect();
}

// Gives the cached value its start; change notifications alone would leave sounds off until the
// preference is next changed.
void KIVResources::OnConnect(Preferences*)
{
    ReadPlaySound();
}

void KIVResources::OnPreferenceChanged(const String& key)
{
    if (key.CompareNoCase(String("PLAYSOUND")) == 0)
        ReadPlaySound();
}

void KIVResources::ReadPlaySound()
{
    String text;
    const RefPointer<Preferences> preferences = Preferences::Get();
    // Without preferences or without the key the earlier value stays, which is false in a new
    // object.
    if (preferences && preferences->GetPreference(String("PLAYSOUND"), text))
        FromString(playSound, text);
}

RefPointer<Texture> KIVResources::LoadTextureFromDirectory(Directory* folder, const String& path, Render* render)
{
    if (!folder || !render)
        return nullptr;
    Texture::LoadArgs2D args;
    args.path.SetFromElement(folder);
    if (!args.path.Append(path))
        return nullptr;
    args.create.alphaMode = 2;
    return render->GetObjectFactory()->Make<Texture>(&args);
}

RefPointer<SimpleSound> KIVResources::LoadSound(const String& name)
{
    // Other observers of "PLAYSOUND" reload their sounds from their own notification, which
    // may come before this object's.
    ReadPlaySound();
    if (!playSound || !SimpleSound::IsAvailable())
        return nullptr;
    const RefPointer<Directory> resources = Platform::Get().GetSpecialDirectory(kResourceFolder, true);
    // The name has to pass as a single path component, because it is appended to the sound
    // folder's path below.
    if (!resources || !Directory::IsSafeComponentName(name))
        return nullptr;
    Path path;
    path.SetFromElement(resources.Get());
    if (!path.Append(String("Sound")) || !path.Append(name) || !path.FileExists())
        return nullptr;
    const RefPointer<SimpleSound> sound = Make<SimpleSound>();
    return sound->Load(path) ? sound : nullptr;
}

RefPointer<DataStreamWithDataRef> KIVResources::EncodePNG(const Surface& surface)
{
    BasicArray<u8> encoded;
    // PNG keeps colours unmultiplied, so the encoder must know which form it gets: at alpha 128,
    // full red is 255 when straight and 128 when premultiplied.
    const ImageEncoder::Alpha alpha =
        surface.straightAlpha ? ImageEncoder::Alpha::Straight : ImageEncoder::Alpha::Premultiplied;
    if (!ImageEncoder::EncodePNG(surface.pixels, surface.width, surface.height, surface.bytesPerRow, encoded, alpha))
        return nullptr;
    const RefPointer<DataStreamWithDataRef> stream = Make<DataStreamWithDataRef>();
    stream->Append(encoded.GetData(), encoded.GetSize());
    return stream;
}

} // namespace VARO
