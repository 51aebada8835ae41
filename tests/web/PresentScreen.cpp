// For the page's tests: the screen the program presents of a picture, by
// the one function the window and the page use (PresentPicture).
//
//   torumika_present_screen WIDTH HEIGHT FACTOR < picture.rgb > screen.rgb
//
// The picture comes as WIDTH x HEIGHT RGB bytes, row by row; the screen goes
// out as RGB bytes of the whole scaled picture, round(WIDTH x FACTOR) by
// round(HEIGHT x FACTOR) pixels.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Present.h"

int main(int Argc, char** Argv)
{
    if (Argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FACTOR < picture.rgb > screen.rgb\n", Argv[0]);
        return 2;
    }
    const int Width = std::atoi(Argv[1]);
    const int Height = std::atoi(Argv[2]);
    const double Factor = std::strtod(Argv[3], nullptr);
    if (Width <= 0 || Height <= 0 || !(Factor > 0)) {
        std::fprintf(stderr, "%s: the size and the factor must be positive\n", Argv[0]);
        return 2;
    }
    const std::size_t Count = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    std::vector<unsigned char> Rgb(Count * 3);
    if (std::fread(Rgb.data(), 1, Rgb.size(), stdin) != Rgb.size()) {
        std::fprintf(stderr, "%s: the picture is shorter than %d x %d RGB pixels\n", Argv[0], Width, Height);
        return 1;
    }
    TBitmap Picture(Width, Height);
    for (std::size_t I = 0; I < Count; ++I)
        Picture.Bits()[I] =
            0xFF000000u | (TPixel{Rgb[I * 3]} << 16) | (TPixel{Rgb[I * 3 + 1]} << 8) | Rgb[I * 3 + 2];
    const int ScreenWidth = static_cast<int>(std::lround(Width * Factor));
    const int ScreenHeight = static_cast<int>(std::lround(Height * Factor));
    std::vector<TPixel> Screen(static_cast<std::size_t>(ScreenWidth) *
                               static_cast<std::size_t>(ScreenHeight));
    PresentPicture(Picture, {}, Factor, TRect{0, 0, ScreenWidth, ScreenHeight}, Screen.data(), ScreenWidth);
    std::vector<unsigned char> Out(Screen.size() * 3);
    for (std::size_t I = 0; I < Screen.size(); ++I) {
        Out[I * 3] = static_cast<unsigned char>(Screen[I] >> 16);
        Out[I * 3 + 1] = static_cast<unsigned char>(Screen[I] >> 8);
        Out[I * 3 + 2] = static_cast<unsigned char>(Screen[I]);
    }
    if (std::fwrite(Out.data(), 1, Out.size(), stdout) != Out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: the screen could not be written\n", Argv[0]);
        return 1;
    }
    return 0;
}
