/*
 * Gives a bitmap its pixel memory, fills, copies and compares it; when the memory is refused, the
 * size stays 0 x 0 with a null buffer.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

// The largest picture taken on: its bytes and its rows' bytes fit a signed
// 32-bit count, as the toolkits that show it expect.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

std::unique_ptr<TPixel[]> Allocate(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return nullptr;
    const std::size_t Count = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    // Dividing the limit avoids multiplying up to a byte count: with four-byte pixels, 30000 x
    // 20000 is 600,000,000 pixels against 536,870,911 allowed, so it is refused.
    if (Count > kMaxBytes / sizeof(TPixel))
        return nullptr;
    return std::unique_ptr<TPixel[]>(new (std::nothrow) TPixel[Count]);
}

} // namespace

TBitmap::TBitmap(int Width, int Height) : FPixels(Allocate(Width, Height))
{
    if (!FPixels)
        return;
    FWidth = Width;
    FHeight = Height;
    Fill(ColorToPixel(clWhite));
}

TBitmap::TBitmap(const TBitmap& Other) : FPixels(Allocate(Other.FWidth, Other.FHeight))
{
    if (!FPixels)
        return;
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
    std::copy_n(Other.Bits(), static_cast<std::size_t>(FWidth) * FHeight, Bits());
}

TBitmap& TBitmap::operator=(const TBitmap& Other)
{
    // The copy is built first and then moved in, so the old buffer is freed and pointers from
    // Bits() go stale. If the copy gets no memory, this bitmap ends up empty.
    if (this != &Other)
        *this = TBitmap(Other);
    return *this;
}

void TBitmap::Fill(TPixel Value)
{
    if (FPixels)
        std::fill_n(Bits(), static_cast<std::size_t>(FWidth) * FHeight, Value);
}

bool TBitmap::operator==(const TBitmap& Other) const
{
    return Size() == Other.Size() &&
           std::equal(Bits(), Bits() + static_cast<std::size_t>(FWidth) * FHeight, Other.Bits());
}
