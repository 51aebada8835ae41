#include "Image.h"

#include <algorithm>
#include <utility>

TImage::TImage(TWinControl* Parent) : TControl(Parent, false) { AttachBackend(TBackendInUse::Factory().MakeImage(*this)); }

TImage::~TImage() { std::erase(FHeldImages, this); }

TCanvas& TImage::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>(Width(), Height());
        FCanvas->OnChange = [this] { ImageBackend().PictureChanged(); };
        PictureCreated();
    }
    return *FCanvas;
}

void TImage::SetOverlay(const TBitmap* Overlay)
{
    if (Overlay == FOverlay)
        return;
    const TBitmap* Shown = FOverlay ? FOverlay : Overlay;
    FOverlay = Overlay;
    FOverlayOpaque.reset();
    if (FCanvas)
        OverlayChanged({FCanvas->Bitmap().Rect()});
    else if (Shown)
        OverlayChanged({Shown->Rect()});
}

void TImage::OverlayChanged(const std::vector<TRect>& Areas)
{
    if (Areas.empty())
        return;
    FOverlayChanged.insert(FOverlayChanged.end(), Areas.begin(), Areas.end());
    ImageBackend().PictureChanged();
}

std::vector<TRect> TImage::TakeDeferredPaint()
{
    if (!FCanvas && FOverlayChanged.empty())
        return {};
    if (FHoldDepth > 0) {
        if (!std::exchange(FPaintHeld, true))
            FHeldImages.push_back(this);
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

void TImage::Paint() { ImageBackend().ShowPicture(); }

TPaintHold::TPaintHold() { ++TImage::FHoldDepth; }

TPaintHold::~TPaintHold()
{
    if (--TImage::FHoldDepth > 0)
        return;
    for (TImage* Image : std::exchange(TImage::FHeldImages, {})) {
        Image->FPaintHeld = false;
        Image->ImageBackend().PictureChanged();
    }
}
