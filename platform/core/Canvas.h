#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "Glyphs.h"
#include "Graphics.h"

// Draws into a 32-bit bitmap with a pen, a brush and the glyphs of the
// Mincho face. Every pixel is set here, by plain code: pen modes are exact, a
// line drawn twice in the same direction covers the very same pixels, and a
// label is the same pixels on every platform.
class TCanvas {
public:
    // A white bitmap of the given size. When the bitmap cannot be allocated
    // the canvas stays empty and every drawing call does nothing.
    TCanvas(int Width, int Height);

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    const TGlyphFace& Face() const { return *FFace; }
    TPoint PenPos() const { return FPenPos; }
    const TBitmap& Bitmap() const { return FBitmap; }
    // For those who set pixels themselves (tests); such changes are not
    // tracked as changed areas.
    TBitmap& Bitmap() { return FBitmap; }

    void MoveTo(int X, int Y);
    // Draws from the pen position to (X, Y), leaving out the pixel at (X, Y).
    void LineTo(int X, int Y);
    // Text is UTF-8. The top-left corner of the text cell at (X, Y), the cell
    // filled with the brush colour when the brush is solid; the glyphs are
    // black, the pen mode does not apply. The pen moves to the right end of
    // the text.
    void TextOut(int X, int Y, std::string_view Text);
    int TextWidth(std::string_view Text) const;
    int TextHeight() const { return FFace->Height; }
    // Fills the rectangle with the brush, right and bottom edges left out.
    void FillRect(const TRect& Rect);
    TRect ClipRect() const { return FBitmap.Rect(); }
    // Puts Picture's pixels in place of the whole bitmap, which keeps its
    // memory; a picture of another size changes nothing.
    void CopyFrom(const TBitmap& Picture);

    // The areas drawn since the last call, and a clean slate after it. They
    // lie inside the bitmap and cover every pixel that drawing changed.
    std::vector<TRect> TakeChanged();
    bool HasChanged() const { return !FChanged.empty(); }
    // The areas drawn since the last TakeChanged, left in place.
    const std::vector<TRect>& Changed() const { return FChanged; }
    // Called when drawing first changes the bitmap after TakeChanged.
    std::function<void()> OnChange;
    // Called by every MoveTo (Drawn false) and LineTo (Drawn true) with the
    // new pen position; lets a caller follow the path a drawing takes.
    std::function<void(bool Drawn, TPoint To)> OnPenMove;

private:
    void Line(std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1);
    void MarkChanged(const TRect& Area);

    TBitmap FBitmap;
    TPen FPen;
    TBrush FBrush;
    const TGlyphFace* FFace = &kMinchoFace;
    TPoint FPenPos;
    std::vector<TRect> FChanged;
};
