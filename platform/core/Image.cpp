/*
 * Keeps a picture made on demand and the overlays over it, and gathers the areas to paint until
 * the backend takes them. Drawing is tracked by the canvas and overlay changes in FOverlayChanged;
 * both wake the backend through PictureChanged. Repaint, TakeDeferredPaint and PaintOverlayNow
 * hand the areas on and leave the overlays' list empty. Once a second slot is set, the backend is
 * given FComposed instead of the caller's bitmap, so it must be composed again wherever an overlay
 * changes.
 */
#include "Image.h"

#include "Present.h"

#include <algorithm>
#include <array>
#include <utility>

TImage::TImage(TWinControl* Parent) : TControl(Parent, false)
{
    AttachBackend(TBackendInUse::Factory().MakeImage(*this));
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>(Width(), Height());
        // Set before PictureCreated runs, so that what an override draws there already wakes the
        // backend. FCanvas is filled by then too: Canvas() called from the override returns it
        // instead of making another.
        FCanvas->OnChange = [this] { ImageBackend().PictureChanged(); };
        PictureCreated();
    }
    return *FCanvas;
}

void TImage::SetOverlay(const TBitmap* Overlay, int Slot)
{
    TOverlaySlot& Set = FSlots.at(static_cast<std::size_t>(Slot));
    if (Overlay == Set.Overlay)
        return;
    // Without a canvas the size comes from the overlay being replaced or removed, or from the new
    // one if the slot was empty, so that taking one away still repaints where it stood.
    const TBitmap* Shown = Set.Overlay ? Set.Overlay : Overlay;
    Set.Overlay = Overlay;
    Set.Opaque.reset();
    const TRect Whole = FCanvas ? FCanvas->Bitmap().Rect() : Shown ? Shown->Rect() : TRect{};
    if (SlotsSet() > 1) {
        // Composed from now on, or again: the whole of it, below.
        if (FComposed.Size() != TSize{Whole.Width(), Whole.Height()} || FComposed.IsNull())
            FComposed = TBitmap(Whole.Width(), Whole.Height());
    } else {
        FComposed = TBitmap();
    }
    // Ahead of OverlayChanged, which wakes the backend: the opaque areas must already be those of
    // the new set of overlays.
    UpdateShownOpaque();
    if (!Whole.IsEmpty())
        OverlayChanged({Whole});
}

const TBitmap* TImage::Overlay() const { return SlotsSet() > 1 ? &FComposed : OnlyOverlay(); }

int TImage::SlotsSet() const
{
    return static_cast<int>(
        std::count_if(FSlots.begin(), FSlots.end(), [](const TOverlaySlot& S) { return S.Overlay; }));
}

const TBitmap* TImage::OnlyOverlay() const
{
    for (const TOverlaySlot& S : FSlots)
        if (S.Overlay)
            return S.Overlay;
    return nullptr;
}

void TImage::SetOverlayOpaqueAreas(std::vector<TRect> Areas, int Slot)
{
    FSlots.at(static_cast<std::size_t>(Slot)).Opaque = std::move(Areas);
    UpdateShownOpaque();
}

void TImage::UpdateShownOpaque()
{
    if (SlotsSet() <= 1) {
        for (const TOverlaySlot& S : FSlots)
            if (S.Overlay) {
                FShownOpaque = S.Opaque;
                return;
            }
        FShownOpaque.reset();
        return;
    }
    // Composed: opaque where any slot may be.
    std::vector<TRect> All;
    for (const TOverlaySlot& S : FSlots) {
        if (!S.Overlay)
            continue;
        // One overlay with unknown areas makes the whole unknown: two areas in slot 0 and slot 1
        // untold give no list, two and one give a list of three. An empty list is different: it
        // says that no pixel is opaque.
        if (!S.Opaque) {
            FShownOpaque.reset();
            return;
        }
        All.insert(All.end(), S.Opaque->begin(), S.Opaque->end());
    }
    FShownOpaque = std::move(All);
}

void TImage::ComposeOverlays(const std::vector<TRect>& Areas)
{
    if (SlotsSet() <= 1 || FComposed.IsNull())
        return;
    // The last slot whose pixel is opaque is the one seen.
    std::array<TShownOverlay, kOverlaySlots> Overlays;
    std::size_t Count = 0;
    for (const TOverlaySlot& S : FSlots)
        if (S.Overlay)
            Overlays[Count++] = TShownOverlay{.Pixels = *S.Overlay};
    // The null picture clears each area to 0 first, so pixels that no overlay covers any more turn
    // transparent.
    for (const TRect& Area : Areas)
        ComposePicture({}, std::span(Overlays.data(), Count), Area, FComposed.Bits(),
                       static_cast<std::ptrdiff_t>(FComposed.StridePixels()));
}

void TImage::OverlayChanged(const std::vector<TRect>& Areas)
{
    if (Areas.empty())
        return;
    ComposeOverlays(Areas);
    FOverlayChanged.insert(FOverlayChanged.end(), Areas.begin(), Areas.end());
    ImageBackend().PictureChanged();
}

std::vector<TRect> TImage::TakeDeferredPaint()
{
    if (!FCanvas && FOverlayChanged.empty())
        return {};
    // The areas stay where they are, and the flag makes SetFramesOnly(false) ask for this paint
    // again.
    if (FFramesOnly) {
        FPaintHeld = true;
        return {};
    }
    std::vector<TRect> Areas = FCanvas ? FCanvas->TakeChanged() : std::vector<TRect>{};
    Areas.insert(Areas.end(), FOverlayChanged.begin(), FOverlayChanged.end());
    FOverlayChanged.clear();
    return Areas;
}

std::vector<TRect> TImage::Repaint()
{
    std::vector<TRect> Changed = FCanvas ? FCanvas->TakeChanged() : std::vector<TRect>{};
    if (FOverlayChanged.empty()) {
        ImageBackend().RepaintNow(Changed);
    } else {
        // The overlay's changes join the paint; only drawing's are reported.
        std::vector<TRect> Painted = std::exchange(FOverlayChanged, {});
        Painted.insert(Painted.begin(), Changed.begin(), Changed.end());
        ImageBackend().RepaintNow(Painted);
    }
    if (OnRepaint)
        OnRepaint();
    return Changed;
}

void TImage::PaintOverlayNow()
{
    if (FOverlayChanged.empty())
        return;
    ImageBackend().ShowOverlayNow(std::exchange(FOverlayChanged, {}));
}

void TImage::Paint() { ImageBackend().ShowPicture(); }

void TImage::SetFramesOnly(bool Value)
{
    FFramesOnly = Value;
    if (!FFramesOnly && std::exchange(FPaintHeld, false))
        ImageBackend().PictureChanged();
}
