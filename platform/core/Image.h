#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Canvas.h"
#include "Controls.h"

// The image control: it owns a picture and shows it unscaled at its top-left
// corner; where the picture does not reach, the window's background shows.
//
// The picture's bitmap comes into being at the first use of Canvas(), sized
// to the control at that moment, and keeps that size. Drawing asks the
// backend to paint what changed when the window next handles its events;
// Repaint() shows the picture as it is now, a whole frame, once the program
// returns to the window's loop. Either paints only the area drawing changed.
//
// Overlays (other bitmaps of the picture's size, 0xAARRGGBB, alpha 0 or
// 255) may be shown over the picture, one in each slot, a later slot over an
// earlier one: their opaque pixels cover the picture's on the screen, and
// the picture itself is never written. Their changes are painted as
// drawing's are: with the next Repaint, or when the window next handles its
// events. A backend shows one overlay: the only one set, as it is, or all of
// them composed into one.
class TImage : public TControl {
public:
    explicit TImage(TWinControl* Parent = nullptr);
    ~TImage() override;

    TCanvas& Canvas();
    bool HasPicture() const { return FCanvas != nullptr; }
    // The picture's bitmap, or none before the first use of Canvas().
    const TBitmap* Picture() const { return FCanvas ? &FCanvas->Bitmap() : nullptr; }

    // The picture as it is now is to be shown (a frame the lesson finished
    // drawing), then runs OnRepaint. Returns the areas that drawing had
    // changed since the last paint.
    std::vector<TRect> Repaint();
    // The areas drawing has changed that no paint has shown yet.
    std::vector<TRect> PendingChanges() const { return FCanvas ? FCanvas->Changed() : std::vector<TRect>{}; }
    // The slots: 0 for the teaching labels, 1 for what is shown at a chosen
    // angle, over them.
    static constexpr int kOverlaySlots = 2;
    // Shows Overlay in Slot over the picture from the next paint on, or no
    // overlay there. It stays the caller's, and must live while it is shown.
    void SetOverlay(const TBitmap* Overlay, int Slot = 0);
    // What Slot shows, or none.
    const TBitmap* OverlayIn(int Slot) const { return FSlots.at(static_cast<std::size_t>(Slot)).Overlay; }
    // The overlay a backend shows: the only one set, or all of them
    // composed; none when no slot is set.
    const TBitmap* Overlay() const;
    // An overlay's pixels changed within Areas: paints them with the
    // picture's next paint (Repaint or the deferred one).
    void OverlayChanged(const std::vector<TRect>& Areas);
    // Tells where the overlay in Slot may have opaque pixels: every pixel
    // outside Areas is transparent, so a backend blends only there. Until it
    // is told, and after SetOverlay, any pixel may be.
    void SetOverlayOpaqueAreas(std::vector<TRect> Areas, int Slot = 0);
    // The same for the overlay a backend shows.
    const std::optional<std::vector<TRect>>& OverlayOpaqueAreas() const { return FShownOpaque; }

    // Shows what the overlays changed at once, over the picture as the
    // screen shows it, whatever holds the paints: drawing since the last
    // paint stays off the screen until the next. A paused step keeps its
    // frame while the labels come, go or change size over it.
    void PaintOverlayNow();

    // Called after every Repaint(), for those who record the frames.
    std::function<void()> OnRepaint;

    // The user pressed, moved or let go of the pointer (mouse, pen, finger)
    // on the picture: At is the picture's pixel under it. Moves come only
    // while it is pressed.
    enum class TPointer : std::uint8_t { Down, Move, Up };
    std::function<void(TPointer Kind, TPoint At)> OnPointer;
    // For the backend.
    void PointerEvent(TPointer Kind, TPoint At)
    {
        if (!OnPointer || HeldByForm([this, Kind, At] { PointerEvent(Kind, At); }))
            return;
        if (Enabled())
            OnPointer(Kind, At);
    }

    // For the backend: it paints the control; runs Paint.
    void HandlePaint() { Paint(); }
    // For the backend, when the paint asked for by PictureChanged is due: the
    // areas drawing and the overlay changed, to paint now. None while the
    // image shows frames only: the changes wait for the next Repaint, or are
    // asked for again when that ends.
    std::vector<TRect> TakeDeferredPaint();
    // While set, what drawing and the overlays change reaches the screen only
    // with Repaint: an animation shows its frames whole, and drawing between
    // two of them never. Off for a new image.
    void SetFramesOnly(bool Value);

protected:
    // Shows the picture.
    void Paint();
    // Runs once, when the picture's bitmap has just come into being.
    virtual void PictureCreated() {}

private:
    TImageBackend& ImageBackend() const { return static_cast<TImageBackend&>(*Backend()); }

    struct TOverlaySlot {
        const TBitmap* Overlay = nullptr;
        std::optional<std::vector<TRect>> Opaque;
    };
    // The slots set, and the one of them shown, or none when several are.
    int SlotsSet() const;
    const TBitmap* OnlyOverlay() const;
    // Brings the composed overlay and the opaque areas shown up to date,
    // the composed pixels within Areas.
    void ComposeOverlays(const std::vector<TRect>& Areas);
    void UpdateShownOpaque();

    std::unique_ptr<TCanvas> FCanvas;
    std::array<TOverlaySlot, kOverlaySlots> FSlots;
    // The overlays composed, while more than one slot is set.
    TBitmap FComposed;
    // Areas the overlays changed that no paint has shown yet.
    std::vector<TRect> FOverlayChanged;
    std::optional<std::vector<TRect>> FShownOpaque;
    bool FFramesOnly = false;
    // A deferred paint came while showing frames only.
    bool FPaintHeld = false;
};
