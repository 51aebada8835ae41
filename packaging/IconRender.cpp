// Build helper: writes one PNG of the program's icon at one size.
//
//   torumika_icon_render SOURCE OUTPUT.png SIZE
//
// An SVG source is rendered at SIZE x SIZE on a transparent ground. Any other
// source (the hand-drawn pixel icons) is copied pixel for pixel and must
// already be SIZE x SIZE: a pixel icon scaled by a machine loses what its
// drawing was for.
#include <cstdio>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace {

QImage RenderSvg(const QString& Source, int Size)
{
    QSvgRenderer Renderer(Source);
    if (!Renderer.isValid())
        return {};
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Renderer.render(&Painter);
    return Image;
}

int Fail(const char* Message, const QString& Source)
{
    std::fprintf(stderr, "torumika_icon_render: %s: %s\n", qPrintable(Source), Message);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: torumika_icon_render SOURCE OUTPUT.png SIZE\n");
        return 2;
    }
    const QString Source = QString::fromLocal8Bit(argv[1]);
    const QString Output = QString::fromLocal8Bit(argv[2]);
    bool SizeOk = false;
    const int Size = QString::fromLocal8Bit(argv[3]).toInt(&SizeOk);
    if (!SizeOk || Size <= 0)
        return Fail("the size must be a positive number", Source);

    QImage Image;
    if (Source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        Image = RenderSvg(Source, Size);
        if (Image.isNull())
            return Fail("not a picture that can be rendered", Source);
    } else {
        if (!Image.load(Source))
            return Fail("cannot be read", Source);
        if (Image.size() != QSize(Size, Size))
            return Fail("a pixel icon must already have the size asked for", Source);
    }
    if (!Image.save(Output, "PNG"))
        return Fail("cannot write the PNG", Output);
    return 0;
}
