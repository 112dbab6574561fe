#pragma once

#include "Base/Bitmap/BitmapCodec.h"
#include "Base/SpecificObjectFactory.h"

namespace VARO {

// The creator of codec class C. For reading it probes: a new codec gets the
// source and reads the header, and is returned only when that succeeds.
template <class C> class BitmapCodecFactoryHelper : public SpecificObjectFactory
{
public:
    Object* Create(ObjectFactoryArgs* args) override
    {
        if (auto* load = dynamic_cast<BitmapCodec::LoadArgs*>(args))
            return Probe(load->source.Get());
        if (dynamic_cast<BitmapCodec::SaveArgs*>(args) != nullptr)
            return new C();
        return nullptr;
    }

private:
    // The factory hands out uncounted objects, so the codec is not held by
    // a RefPointer here; a refused one gets its single Release.
    static Object* Probe(DataStream* data)
    {
        if (data == nullptr)
            return nullptr;
        C* codec = new C();
        codec->SetSource(data);
        if (codec->ReadHeader())
            return codec;
        codec->Release();
        return nullptr;
    }
};

} // namespace VARO
