#pragma once

// The calls between the program and the page's script (web/page/bridge.js, the
// object TorumikaPage). A control is known to the page by a handle, a small
// positive number; 0 is none.

// What the page reports, as JsPoll writes it: kind, handle, and
//   weItem       the item's index;
//   weCheck      1 checked, 0 not;
//   weMove       the track bar's new position;
//   weTrackKey   a key on a track bar: the TTrackKey, plus kWebShiftKey with Shift;
//   wePointer    the TImage::TPointer, at the picture's pixel (X, Y);
//   weEscape     Esc that no control took (the handle is the form's);
//   weHeldClick  a click given during a step to a control that does not act
//                during one: of a radio group the item (else -1), of a track
//                bar the place along it in X (in 65536ths of its width);
//   weHeldKey    a key given during a step (the handle is the form's): its
//                index among the keys the page holds, X 1 with Shift.
// The form holds the last two with its other actions; acted on, the page
// says what they do then (JsReplay).
enum TWebEventKind : int {
    weClick = 1,
    weItem = 2,
    wePaint = 3,
    weCheck = 4,
    weMove = 5,
    weTrackKey = 6,
    wePointer = 7,
    weEscape = 8,
    weHeldClick = 9,
    weHeldKey = 10
};
inline constexpr int kWebShiftKey = 0x100;
// Five ints in this order: the page writes them so (bridge.js, writeEvent).
struct TWebEvent {
    int Kind = 0;
    int Handle = 0;
    int Index = 0;
    int X = 0;
    int Y = 0;
};

extern "C" {
int JsCreate(const char* Kind, int Parent, int Flag);
void JsSetBounds(int Handle, int Left, int Top, int Width, int Height);
void JsSetCaption(int Handle, const char* Text);
void JsSetEnabled(int Handle, int Enabled);
// Whether the keyboard focus is in the control (1) or not, and gives it the focus.
int JsFocused(int Handle);
void JsFocus(int Handle);
void JsSetHint(int Handle, const char* Text);
// What assistive technology calls the control, and what it says of it; a
// new description of the picture is announced.
void JsSetName(int Handle, const char* Text);
void JsSetDescription(int Handle, const char* Text);
// The language the page is shown in, chosen by the page among Languages
// (codes joined by "\n", the default first) from its address and the
// browser's languages: its index there.
int JsChooseLanguage(const char* Languages);
// A text of the page outside the form (its element's id: "Ended", ...),
// and the name of each language in itself for the page's switch ("ja\n日本語\nen\nEnglish").
void JsSetPageText(const char* Id, const char* Text);
void JsSetLanguageNames(const char* Joined);
void JsSetTabPosition(int Handle, int Position);
void JsSetItems(int Handle, const char* Joined, int Columns);
void JsSetItemIndex(int Handle, int Index);
void JsSetChecked(int Handle, int Checked);
// A track bar's range and position, its value written beside it, and the
// value as assistive technology says it.
void JsSetRange(int Handle, int Min, int Max);
void JsSetPosition(int Handle, int Position);
void JsSetValueText(int Handle, const char* Text);
void JsSetAccessibleValue(int Handle, const char* Text);
// The control takes the user's input at once while a step runs (1), or not.
void JsSetLive(int Handle, int Live);
// Key (a capital letter's code) clicks the button wherever the focus is.
void JsSetShortcut(int Handle, int Key);
void JsShow(int Handle);
void JsClose(int Handle);
void JsSetBusy(int Handle, int Busy);
// The front buffer of an image (Width x Height RGBA pixels at Address) has
// changed over the given area; the page shows it at the program's next yield.
void JsShowPixels(int Handle, const void* Address, int Width, int Height, int Left, int Top, int AreaWidth,
                  int AreaHeight);
// The same for the image's overlay, shown on a canvas of its own over the
// picture's: RGBA pixels, transparent where the overlay shows nothing.
void JsShowLayer(int Handle, const void* Address, int Width, int Height, int Left, int Top, int AreaWidth,
                 int AreaHeight);
void JsPaintLater(int Handle);
// The curve heard through Web Audio from now on (1) or no more (0), and
// whether the page's address asks for it from the start (?sound=1).
void JsSetSound(int On);
int JsSoundAsked(void);
// The list of keys (keys.js): its title, the single-letter keys' caption,
// the close button's caption and a line "keys\taction" each, joined by "\n".
void JsShowKeys(const char* Joined, int SingleKeysOn);
void JsHandled(int Kind, double StartMs);
int JsPoll(TWebEvent* Out);
// What the held click or key Held does now that the form acts on it: 1 and
// the event in Out, or 0 when it does nothing.
int JsReplay(const TWebEvent* Held, TWebEvent* Out);
// Local time: milliseconds since 1970 on the wall clock of the user's time zone.
double JsLocalMs(void);

// Called by the page's script: the screen's pixels within [Left, Right) x
// [Top, Bottom) (screen pixels of the whole scaled picture) of the picture
// (Width x Height RGBA pixels at Picture, a front buffer) with the layer
// over it (at Layer, of the same size; none when 0), Factor screen pixels a
// picture pixel: PresentPicture, as the window shows it. Returns where they
// are, RGBA, row by row, opaque: a buffer kept for every call, as large as
// the largest area asked for, valid until the next call.
const void* TorumikaPresent(const void* Picture, const void* Layer, int Width, int Height, double Factor,
                            int Left, int Top, int Right, int Bottom);
}
