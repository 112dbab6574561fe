/*
 * Holds a counted reference to the encoded stream that codecs work on.
 */
#include "Base/Bitmap/BitmapCodec.h"

namespace VARO {

void BitmapCodec::SetSource(DataStream* newSource)
{
    source = newSource;
}

RefPointer<DataStream> BitmapCodec::GetSource() const
{
    return source;
}

} // namespace VARO
