// The page's side of the calls declared in WebBridge.h.

#include "WebBridge.h"

#include <cstddef>
#include <vector>

#include <emscripten.h>

#include "Present.h"

// The page writes an event as five ints from its start (writeEvent).
static_assert(sizeof(TWebEvent) == 5 * sizeof(int) && offsetof(TWebEvent, X) == 3 * sizeof(int) &&
              offsetof(TWebEvent, Y) == 4 * sizeof(int));

// clang-format off
EM_JS(int, JsCreate, (const char* Kind, int Parent, int Flag), {
    return TorumikaPage.create(UTF8ToString(Kind), Parent, Flag);
});
EM_JS(void, JsSetBounds, (int Handle, int Left, int Top, int Width, int Height), {
    TorumikaPage.setBounds(Handle, Left, Top, Width, Height);
});
// Text crosses as an address in the program's memory. UTF8ToString copies it into a script string
// during the call, so callers may pass the c_str() of a string that dies right after.
EM_JS(void, JsSetCaption, (int Handle, const char* Text), {
    TorumikaPage.setCaption(Handle, UTF8ToString(Text));
});
EM_JS(void, JsSetEnabled, (int Handle, int Enabled), { TorumikaPage.setEnabled(Handle, Enabled != 0); });
// The answer is brought down to 1 or 0 here, so Focused() can simply compare it with 0.
EM_JS(int, JsFocused, (int Handle), { return TorumikaPage.focused(Handle) ? 1 : 0; });
EM_JS(void, JsFocus, (int Handle), { TorumikaPage.focus(Handle); });
EM_JS(void, JsSetHint, (int Handle, const char* Text), { TorumikaPage.setHint(Handle, UTF8ToString(Text)); });
EM_JS(void, JsSetName, (int Handle, const char* Text), { TorumikaPage.setName(Handle, UTF8ToString(Text)); });
EM_JS(void, JsSetDescription, (int Handle, const char* Text), {
    TorumikaPage.setDescription(Handle, UTF8ToString(Text));
});
EM_JS(int, JsChooseLanguage, (const char* Languages), {
    return TorumikaPage.chooseLanguage(UTF8ToString(Languages));
});
EM_JS(void, JsSetPageText, (const char* Id, const char* Text), {
    TorumikaPage.setPageText(UTF8ToString(Id), UTF8ToString(Text));
});
EM_JS(void, JsSetLanguageNames, (const char* Joined), { TorumikaPage.setLanguageNames(UTF8ToString(Joined)); });
EM_JS(void, JsSetTabPosition, (int Handle, int Position), { TorumikaPage.setTabPosition(Handle, Position); });
// The items cross as one string, since a vector cannot: TWebRadioGroupBackend::SetItems joins A, B
// and C as "A\nB\nC".
EM_JS(void, JsSetItems, (int Handle, const char* Joined, int Columns), {
    TorumikaPage.setItems(Handle, UTF8ToString(Joined), Columns);
});
EM_JS(void, JsSetItemIndex, (int Handle, int Index), { TorumikaPage.setItemIndex(Handle, Index); });
EM_JS(void, JsSetChecked, (int Handle, int Checked), { TorumikaPage.setChecked(Handle, Checked != 0); });
EM_JS(void, JsSetRange, (int Handle, int Min, int Max), { TorumikaPage.setRange(Handle, Min, Max); });
EM_JS(void, JsSetPosition, (int Handle, int Position), { TorumikaPage.setPosition(Handle, Position); });
EM_JS(void, JsSetValueText, (int Handle, const char* Text), {
    TorumikaPage.setValueText(Handle, UTF8ToString(Text));
});
EM_JS(void, JsSetAccessibleValue, (int Handle, const char* Text), {
    TorumikaPage.setAccessibleValue(Handle, UTF8ToString(Text));
});
EM_JS(void, JsSetLive, (int Handle, int Live), { TorumikaPage.setLive(Handle, Live != 0); });
EM_JS(void, JsSetShortcut, (int Handle, int Key), { TorumikaPage.setShortcut(Handle, Key); });
EM_JS(void, JsShow, (int Handle), { TorumikaPage.show(Handle); });
EM_JS(void, JsClose, (int Handle), { TorumikaPage.close(Handle); });
EM_JS(void, JsSetBusy, (int Handle, int Busy), { TorumikaPage.setBusy(Handle, Busy != 0); });
// Address is the start of the whole front buffer, not of the changed area. With Width 320, the
// area's corner at Left 10, Top 2 lies 4 * (2 * 320 + 10) = 2600 bytes in.
EM_JS(void, JsShowPixels, (int Handle, const void* Address, int Width, int Height, int Left, int Top,
                          int AreaWidth, int AreaHeight), {
    TorumikaPage.showPixels(Handle, Address, Width, Height, Left, Top, AreaWidth, AreaHeight);
});
EM_JS(void, JsShowLayer, (int Handle, const void* Address, int Width, int Height, int Left, int Top,
                         int AreaWidth, int AreaHeight), {
    TorumikaPage.showLayer(Handle, Address, Width, Height, Left, Top, AreaWidth, AreaHeight);
});
// The request returns through JsPoll as a wePaint event, which Dispatch turns into PaintDeferred;
// until then FPaintPending keeps further changes from asking again.
EM_JS(void, JsPaintLater, (int Handle), { TorumikaPage.paintLater(Handle); });
EM_JS(void, JsHandled, (int Kind, double StartMs), { TorumikaPage.handled(Kind, StartMs); });
// HEAP32 is indexed in ints and Out is a byte address, hence the shift: address 4096 is index
// 1024. A result of 0 ends the loop in DispatchInput.
EM_JS(int, JsPoll, (TWebEvent* Out), {
    return TorumikaPage.writeEvent(TorumikaPage.poll(), HEAP32, Out >> 2);
});
// Kind, Handle, Index and X of the held event are passed on, but not Y. They are read before
// writeEvent fills Out.
EM_JS(int, JsReplay, (const TWebEvent* Held, TWebEvent* Out), {
    const at = Held >> 2;
    return TorumikaPage.writeEvent(
        TorumikaPage.replay(HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]), HEAP32, Out >> 2);
});
// Local time: milliseconds since 1970 on the wall clock of the user's time zone.
EM_JS(void, JsSetSound, (int On), { TorumikaPage.setSound(On != 0); });
EM_JS(void, JsShowKeys, (const char* Joined, int SingleKeysOn), {
    TorumikaPage.showKeys(UTF8ToString(Joined), SingleKeysOn != 0);
});
EM_JS(int, JsSoundAsked, (), { return TorumikaPage.soundAsked(); });
// getTimezoneOffset gives minutes from local time to UTC, negative east of Greenwich: at UTC+9 it
// is -540, so 32400000 ms are added. The result is a double because milliseconds since 1970 do not
// fit an int.
EM_JS(double, JsLocalMs, (), { return Date.now() - new Date().getTimezoneOffset() * 60000; });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE const void* TorumikaPresent(const void* Picture, const void* Layer, int Width,
                                                            int Height, double Factor, int Left, int Top,
                                                            int Right, int Bottom)
{
    // Static, so that the pixels outlive the return. Growing may move them, so the script must use
    // the address each call returns.
    static std::vector<TPixel> Screen;
    const TRect Area{Left, Top, Right, Bottom};
    // A missing picture or an empty area yields null before any size is computed. A null Layer is
    // allowed and means no overlay.
    if (!Picture || Width <= 0 || Height <= 0 || Area.IsEmpty())
        return nullptr;
    const std::size_t Count =
        static_cast<std::size_t>(Area.Width()) * static_cast<std::size_t>(Area.Height());
    // The buffer only grows: after an area of 400 x 300, one of 200 x 100 reuses the first 20000
    // of its 120000 pixels.
    if (Screen.size() < Count)
        Screen.resize(Count);
    // The front buffers hold RGBA bytes: red and blue swapped, which the
    // composing and the resampling take alike; alpha stays in the top byte.
    const TShownOverlay Overlay{.Pixels =
                                    TPixelsView(static_cast<const TPixel*>(Layer), Width, Height, Width)};
    // Without a layer the span has length 0, so the view made over a null pointer is not among the
    // overlays passed. Rows are written Area.Width() pixels apart, without gaps.
    PresentPicture(TPixelsView(static_cast<const TPixel*>(Picture), Width, Height, Width),
                   std::span(&Overlay, Layer ? 1 : 0), Factor, Area, Screen.data(), Area.Width());
    return Screen.data();
}
