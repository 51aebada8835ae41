#include "Image.h"

#include <algorithm>
#include <utility>

TImage::TImage(TWinControl* Parent) : TControl(Parent, false) { AttachBackend(CreateImageBackend(*this)); }

TImage::~TImage() { std::erase(FHeldImages, this); }

TCanvas& TImage::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>(Width(), Height());
        FCanvas->OnChange = [this] { ImageBackend().PictureChanged(); };
    }
    return *FCanvas;
}

std::vector<TRect> TImage::TakeDeferredPaint()
{
    if (!FCanvas)
        return {};
    if (FHoldDepth > 0) {
        if (!std::exchange(FPaintHeld, true))
            FHeldImages.push_back(this);
        return {};
    }
    return FCanvas->TakeChanged();
}

std::vector<TRect> TImage::Repaint()
{
    std::vector<TRect> Changed = FCanvas ? FCanvas->TakeChanged() : std::vector<TRect>{};
    ImageBackend().RepaintNow(Changed);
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
