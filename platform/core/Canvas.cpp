/*
 * Draws lines, text, rectangles and whole pictures straight into the bitmap's memory and keeps a
 * list of the areas touched. Drawing calls keep to the bitmap, write their pixels and then hand
 * the area to MarkChanged, which runs OnChange if the list was empty before. TakeChanged empties
 * the list, so the next drawing runs OnChange again. MoveTo, LineTo and TextOut share the pen
 * position, which moves even when nothing can be drawn.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Beyond this many separate areas the changed area becomes their bounding box.
constexpr std::size_t kMaxChangedAreas = 16;

// Floor division for a positive divisor.
__int128 FloorDiv(__int128 Num, __int128 Den)
{
    __int128 Q = Num / Den;
    // Integer division cuts towards zero, so a negative result with a remainder is one too high:
    // -7 / 2 gives -3 where the floor is -4.
    return (Num % Den != 0 && Num < 0) ? Q - 1 : Q;
}

__int128 CeilDiv(__int128 Num, __int128 Den) { return -FloorDiv(-Num, Den); }

// A 64-bit coordinate held within the 32-bit range.
int Saturated(std::int64_t V)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TCanvas::TCanvas(int Width, int Height) : FBitmap(Width, Height) {}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = {X, Y};
    if (OnPenMove)
        OnPenMove(false, FPenPos);
}

void TCanvas::LineTo(int X, int Y)
{
    // The start is saved before the pen moves, and OnPenMove runs before any pixel is set. In a
    // chain of lines the end pixel left out here is the first pixel of the next line, so a pen
    // mode that depends on the old pixel is not applied twice at the joint.
    const TPoint From = FPenPos;
    FPenPos = {X, Y};
    if (OnPenMove)
        OnPenMove(true, FPenPos);
    Line(From.X, From.Y, X, Y);
}

// Walks N steps along the longer axis; at step k the shorter axis has moved floor((2kD + N) / 2N),
// the exact offset rounded with halves going forward. From (0, 0) to (4, 2), N is 4 and D is 2,
// giving (0, 0), (1, 1), (2, 1), (3, 2). Drawn back from (4, 2), step 1 lands on (3, 1) instead,
// so a line meant to undo another must run in the same direction.
void TCanvas::Line(std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1)
{
    if (FBitmap.IsNull())
        return;
    const std::int64_t Dx = X1 - X0;
    const std::int64_t Dy = Y1 - Y0;
    const bool XMajor = std::abs(Dx) >= std::abs(Dy);
    const std::int64_t N = XMajor ? std::abs(Dx) : std::abs(Dy);
    if (N == 0)
        return;
    const std::int64_t D = XMajor ? std::abs(Dy) : std::abs(Dx);
    const std::int64_t Major0 = XMajor ? X0 : Y0;
    const std::int64_t Minor0 = XMajor ? Y0 : X0;
    const int MajorStep = ((XMajor ? Dx : Dy) > 0) ? 1 : -1;
    const int MinorStep = ((XMajor ? Dy : Dx) >= 0) ? 1 : -1;
    const std::int64_t MajorSize = XMajor ? FBitmap.Width() : FBitmap.Height();
    const std::int64_t MinorSize = XMajor ? FBitmap.Height() : FBitmap.Width();

    const auto PixelAt = [&](std::int64_t K, std::int64_t Offset) {
        const int Major = static_cast<int>(Major0 + MajorStep * K);
        const int Minor = static_cast<int>(Minor0 + MinorStep * Offset);
        return XMajor ? TPoint{Major, Minor} : TPoint{Minor, Major};
    };
    const auto Inside = [&](std::int64_t X, std::int64_t Y) {
        return X >= 0 && X < FBitmap.Width() && Y >= 0 && Y < FBitmap.Height();
    };
    // The steps drawn, KLo..KHi, their first and last pixels, and the
    // remainder of the first step's minor offset.
    std::int64_t KLo = 0;
    std::int64_t KHi = N - 1;
    TPoint FirstPixel;
    TPoint LastPixel;
    // At step 0 the sum 2kD + N is just N, which is therefore the starting remainder of a line
    // that is not clipped.
    std::int64_t Rem = N;
    if (Inside(X0, Y0) && Inside(X1, Y1)) {
        // Both ends inside, as nearly every line the lesson draws: every
        // step is, and with the bitmap's coordinates the products fit in
        // 64 bits.
        FirstPixel = PixelAt(0, 0);
        LastPixel = PixelAt(N - 1, (2 * (N - 1) * D + N) / (2 * N));
    } else {
        // Steps whose major coordinate lies inside the bitmap.
        KLo = std::max<std::int64_t>(MajorStep > 0 ? -Major0 : Major0 - (MajorSize - 1), 0);
        KHi = std::min<std::int64_t>(MajorStep > 0 ? (MajorSize - 1) - Major0 : Major0, N - 1);

        // Steps whose minor offset lies inside the bitmap: offsets OLo..OHi.
        const std::int64_t OLo = MinorStep > 0 ? -Minor0 : Minor0 - (MinorSize - 1);
        const std::int64_t OHi = MinorStep > 0 ? (MinorSize - 1) - Minor0 : Minor0;
        if (D == 0) {
            // With no minor movement the offset stays 0, so the line is wholly inside or wholly
            // outside on that axis. The bounds below divide by 2D and cannot serve here.
            if (OLo > 0 || OHi < 0)
                return;
        } else {
            // N can approach 2^32, so these products can pass 64 bits. In a 10 x 10 bitmap, a line
            // from (0, -2) to (8, 2) has N = 8, D = 4 and OLo = 2: First is ceil((32 - 8) / 8) =
            // 3, and step 3 is indeed the first one on row 0.
            const __int128 TwoN = 2 * static_cast<__int128>(N);
            const __int128 TwoD = 2 * static_cast<__int128>(D);
            // offset(k) >= OLo  <=>  k >= (2n·OLo - n) / 2d
            const __int128 First = CeilDiv(TwoN * OLo - N, TwoD);
            // offset(k) <= OHi  <=>  k < (2n·(OHi + 1) - n) / 2d
            const __int128 Last = CeilDiv(TwoN * (static_cast<__int128>(OHi) + 1) - N, TwoD) - 1;
            KLo = static_cast<std::int64_t>(std::max<__int128>(KLo, First));
            KHi = static_cast<std::int64_t>(std::min<__int128>(KHi, Last));
        }
        if (KLo > KHi)
            return;

        // The range KLo..KHi is now inside the bitmap.
        const __int128 TwoNWide = 2 * static_cast<__int128>(N);
        const auto OffsetAt = [&](std::int64_t K) {
            return static_cast<std::int64_t>((2 * static_cast<__int128>(K) * D + N) / TwoNWide);
        };
        FirstPixel = PixelAt(KLo, OffsetAt(KLo));
        LastPixel = PixelAt(KHi, OffsetAt(KHi));
        // A clipped line resumes with the remainder the full line would have at KLo, so clipping
        // does not shift its pixels. In the example above it is (24 + 8) % 16 = 0.
        Rem = static_cast<std::int64_t>((2 * static_cast<__int128>(KLo) * D + N) % TwoNWide);
    }

    // Step it.
    const std::int64_t TwoN = 2 * N;
    const std::int64_t TwoD = 2 * D;
    const std::ptrdiff_t Stride = static_cast<std::ptrdiff_t>(FBitmap.StridePixels());
    const std::ptrdiff_t MajorDelta = XMajor ? MajorStep : MajorStep * Stride;
    const std::ptrdiff_t MinorDelta = XMajor ? MinorStep * Stride : MinorStep;
    TPixel* Pixel = FBitmap.Bits() + FirstPixel.Y * Stride + FirstPixel.X;

    // Any pen mode is a per-bit table of (pen bit, pixel bit); with the pen
    // fixed for the line it reduces to: result = IfZero ^ ((IfZero ^ IfOne) & pixel).
    const std::uint32_t Pen = ColorToPixel(FPen.Color) & 0xFFFFFFu;
    // Trying the mode on all-zero and all-one pixels yields the whole table for this pen. If the
    // mode copies the pen, both results are equal, Flip is 0 and the old pixel drops out; if it is
    // an exclusive or, Flip is 0xFFFFFF and the old pixel is kept, inverted where Base has ones.
    // Flip leaves the top byte alone, so it is written as 0xFF.
    const std::uint32_t IfZero = CombinePixel(FPen.Mode, Pen, 0u);
    const std::uint32_t IfOne = CombinePixel(FPen.Mode, Pen, 0xFFFFFFu);
    const std::uint32_t Flip = (IfZero ^ IfOne) & 0xFFFFFFu;
    const std::uint32_t Base = (IfZero & 0xFFFFFFu) | 0xFF000000u;
    for (std::int64_t K = KLo;; ++K) {
        *Pixel = Base ^ (Flip & *Pixel);
        // Leaving before the step keeps the pointer from moving beyond the last pixel, which may
        // lie on the bitmap's edge.
        if (K == KHi)
            break;
        Pixel += MajorDelta;
        Rem += TwoD;
        if (Rem >= TwoN) {
            Rem -= TwoN;
            Pixel += MinorDelta;
        }
    }
    // Neither coordinate ever turns back along a line, so the first and last pixels span the box
    // of them all. The + 1 makes the right and bottom edges exclusive.
    MarkChanged({std::min(FirstPixel.X, LastPixel.X), std::min(FirstPixel.Y, LastPixel.Y),
                 std::max(FirstPixel.X, LastPixel.X) + 1, std::max(FirstPixel.Y, LastPixel.Y) + 1});
}

int TCanvas::TextWidth(std::string_view Text) const
{
    std::int64_t Width = 0;
    ForEachCodePoint(Text, [&](char32_t Code) { Width += FFace->Find(Code).Advance; });
    return Saturated(Width);
}

void TCanvas::TextOut(int X, int Y, std::string_view Text)
{
    const int Width = TextWidth(Text);
    // The cell in 64 bits: near the ends of the coordinate range it may reach past them.
    const std::int64_t Right = std::int64_t(X) + Width;
    const std::int64_t Bottom = std::int64_t(Y) + FFace->Height;
    // The pen advances before the early return, so text that is off the bitmap still moves it.
    // OnPenMove is not called for this move.
    FPenPos = {Saturated(Right), Y};
    const bool Visible = Right > 0 && X < FBitmap.Width() && Bottom > 0 && Y < FBitmap.Height();
    if (FBitmap.IsNull() || Text.empty() || !Visible)
        return;

    const TRect Bounds = FBitmap.Rect();
    const TRect Cell = TRect{X, Y, Saturated(Right), Saturated(Bottom)}.Intersected(Bounds);
    // The whole visible cell counts as changed even when the brush is not solid and only the
    // glyphs are drawn.
    TRect Changed = Cell;
    if (FBrush.Style() == bsSolid) {
        const TPixel Fill = ColorToPixel(FBrush.Color());
        for (int Row = Cell.Top; Row < Cell.Bottom; ++Row)
            std::fill(FBitmap.ScanLine(Row) + Cell.Left, FBitmap.ScanLine(Row) + Cell.Right, Fill);
    }
    const TPixel Ink = ColorToPixel(clBlack);
    std::int64_t PenX = X;
    ForEachCodePoint(Text, [&](char32_t Code) {
        const TGlyph& Glyph = FFace->Find(Code);
        const std::int64_t Left = PenX + Glyph.Left;
        const std::int64_t Top = std::int64_t(Y) + Glyph.Top;
        PenX += Glyph.Advance;
        if (Left >= Bounds.Right || Left + Glyph.Width <= 0 || Top >= Bounds.Bottom ||
            Top + Glyph.Height <= 0)
            return;
        // The glyph's rows and columns that fall inside the bitmap.
        const int C0 = static_cast<int>(std::max<std::int64_t>(0, -Left));
        // C1 is exclusive. With a bitmap 100 wide, a glyph 8 wide at Left 95 keeps columns 0 to 4;
        // at Left -3 it starts from column 3, which lands on bitmap column 0.
        const int C1 = static_cast<int>(std::min<std::int64_t>(Glyph.Width, Bounds.Right - Left));
        const int R0 = static_cast<int>(std::max<std::int64_t>(0, -Top));
        const int R1 = static_cast<int>(std::min<std::int64_t>(Glyph.Height, Bounds.Bottom - Top));
        for (int R = R0; R < R1; ++R) {
            TPixel* Row = FBitmap.ScanLine(static_cast<int>(Top + R)) + Left;
            for (int C = C0; C < C1; ++C)
                if (Glyph.Inked(C, R, FFace->Bits))
                    Row[C] = Ink;
        }
        // A glyph's box may reach outside the cell, through its own Left and Top, so the area
        // grows to take it in.
        Changed = Changed.United(TRect{static_cast<int>(Left + C0), static_cast<int>(Top + R0),
                                       static_cast<int>(Left + C1), static_cast<int>(Top + R1)});
    });
    MarkChanged(Changed);
}

void TCanvas::FillRect(const TRect& Rect)
{
    const TRect Area = Rect.Intersected(FBitmap.Rect());
    if (Area.IsEmpty() || FBrush.Style() != bsSolid)
        return;
    const TPixel Color = ColorToPixel(FBrush.Color());
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        std::fill(FBitmap.ScanLine(Y) + Area.Left, FBitmap.ScanLine(Y) + Area.Right, Color);
    MarkChanged(Area);
}

void TCanvas::CopyFrom(const TBitmap& Picture)
{
    if (Picture.Size() != FBitmap.Size() || FBitmap.IsNull())
        return;
    // The pixels are copied into the existing buffer rather than assigned as a bitmap, because
    // assignment would replace the memory that others may have wrapped.
    std::copy_n(Picture.Bits(), FBitmap.StridePixels() * FBitmap.Height(), FBitmap.Bits());
    MarkChanged(FBitmap.Rect());
}

void TCanvas::MarkChanged(const TRect& Area)
{
    if (Area.IsEmpty())
        return;
    const bool WasClean = FChanged.empty();
    // The 17th area is merged with the 16 held into one box, so the list stays at 16 entries or
    // fewer. The box may cover pixels that were not drawn.
    if (FChanged.size() == kMaxChangedAreas) {
        TRect Box = Area;
        for (const TRect& R : FChanged)
            Box = Box.United(R);
        FChanged.assign(1, Box);
    } else {
        FChanged.push_back(Area);
    }
    // This comes after the area is stored, so a handler that calls TakeChanged at once receives
    // it. Later drawing stays silent until the list is emptied.
    if (WasClean && OnChange)
        OnChange();
}

std::vector<TRect> TCanvas::TakeChanged() { return std::exchange(FChanged, {}); }
