#pragma once

#include <cstddef>
#include <memory>

#include "Graphics.h"

// A plain 32-bit bitmap: Width x Height pixels (see TPixel), rows top to
// bottom without padding, so the row stride is Width pixels. A backend shows
// it by wrapping this memory (Qt: a QImage of Format_RGB32 over Bits()), so
// the buffer never moves or changes size once allocated.
class TBitmap {
public:
    // An empty bitmap: no pixels, IsNull() true.
    TBitmap() = default;
    // A white bitmap of the given size. When the size is not positive or the
    // memory cannot be had, the bitmap stays empty.
    TBitmap(int Width, int Height);

    TBitmap(const TBitmap& Other);
    TBitmap& operator=(const TBitmap& Other);
    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;

    bool IsNull() const { return !FPixels; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TSize Size() const { return {FWidth, FHeight}; }
    TRect Rect() const { return {0, 0, FWidth, FHeight}; }
    std::size_t StridePixels() const { return static_cast<std::size_t>(FWidth); }
    std::size_t ByteCount() const { return static_cast<std::size_t>(FWidth) * FHeight * sizeof(TPixel); }

    TPixel* Bits() { return FPixels.get(); }
    const TPixel* Bits() const { return FPixels.get(); }
    TPixel* ScanLine(int Y) { return FPixels.get() + static_cast<std::size_t>(Y) * StridePixels(); }
    const TPixel* ScanLine(int Y) const
    {
        return FPixels.get() + static_cast<std::size_t>(Y) * StridePixels();
    }

    // Reads and writes one pixel; the caller keeps (X, Y) inside the bitmap.
    TPixel Pixel(int X, int Y) const { return ScanLine(Y)[X]; }
    void SetPixel(int X, int Y, TPixel Value) { ScanLine(Y)[X] = Value; }
    void Fill(TPixel Value);

    // Same size and same pixels.
    bool operator==(const TBitmap& Other) const;

private:
    std::unique_ptr<TPixel[]> FPixels;
    int FWidth = 0;
    int FHeight = 0;
};

// Pixels held by someone else read as a picture: Width x Height pixels (see
// TPixel), rows Stride pixels apart. A bitmap, or a buffer of the same shape
// (the page's front buffers), is read through it.
class TPixelsView {
public:
    TPixelsView() = default;
    // Top, when given, is the first row Bits holds: the rows above it are
    // not there and are never read.
    TPixelsView(const TPixel* Bits, int Width, int Height, std::ptrdiff_t Stride, int Top = 0)
        : FBits(Bits), FWidth(Width), FHeight(Height), FStride(Stride), FTop(Top)
    {
    }
    // NOLINTNEXTLINE(google-explicit-constructor): a bitmap is read as a view of itself.
    TPixelsView(const TBitmap& Bitmap)
        : FBits(Bitmap.Bits()), FWidth(Bitmap.Width()), FHeight(Bitmap.Height()),
          FStride(static_cast<std::ptrdiff_t>(Bitmap.StridePixels()))
    {
    }

    bool IsNull() const { return FBits == nullptr || FWidth <= 0 || FHeight <= 0; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TSize Size() const { return {FWidth, FHeight}; }
    TRect Rect() const { return {0, 0, FWidth, FHeight}; }
    const TPixel* ScanLine(int Y) const { return FBits + static_cast<std::ptrdiff_t>(Y - FTop) * FStride; }

private:
    const TPixel* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    std::ptrdiff_t FStride = 0;
    int FTop = 0;
};
