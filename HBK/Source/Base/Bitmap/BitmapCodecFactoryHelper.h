#pragma once

#include "Base/Bitmap/BitmapCodec.h"
#include "Base/SpecificObjectFactory.h"

namespace VARO {

// The creator of codec class C. For reading it probes: a new codec gets the
// source and reads the header, and is returned only when that succeeds.
template <class C> class BitmapCodecFactoryHelper : public SpecificObjectFactory
{
public:
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        if (auto* load = dynamic_cast<BitmapCodec::LoadArgs*>(args))
            return Probe(load->source.Get());
        if (dynamic_cast<BitmapCodec::SaveArgs*>(args) != nullptr)
            return Make<C>();
        return nullptr;
    }

private:
    // A codec that cannot read the header goes with its only reference.
    static RefPointer<Object> Probe(DataStream* data)
    {
        if (data == nullptr)
            return nullptr;
        RefPointer<C> codec = Make<C>();
        codec->SetSource(data);
        if (codec->ReadHeader())
            return codec;
        return nullptr;
    }
};

} // namespace VARO
