#include "Handout.h"

#include <algorithm>
#include <cmath>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "AtomicFile.h"
#include "QtFonts.h"

namespace {

// Device units per inch of the PDF's drawing space: fine enough that text
// and the picture's placement land where they should to a fraction of a
// printed pixel.
constexpr int kPdfResolution = 1200;
constexpr double kMarginMm = 20.0;
constexpr double kHeadingPoints = 18.0;
constexpr double kSubtitlePoints = 11.0;
// Space between the heading block and the picture, in points.
constexpr double kGapPoints = 14.0;
constexpr double kPointsPerInch = 72.0;
// A hairline frame shows where the white picture ends on white paper.
constexpr QRgb kFrameColour = 0xFFA0A0A0u;

QFont MinchoFontAt(double Points)
{
    QFont Font = MinchoFont();
    Font.setPointSizeF(Points);
    return Font;
}

} // namespace

THandout::THandout(QString Subtitle) : FSubtitle(std::move(Subtitle)) {}

void THandout::AddPage(const QString& Caption, const QString& Hint, const QImage& Picture)
{
    FPages.push_back({Caption + QStringLiteral("　") + Hint, Picture.copy()});
}

void THandout::Write(QIODevice& Device, const std::string& Name) const
{
    QPdfWriter Writer(&Device);
    Writer.setResolution(kPdfResolution);
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    Writer.setTitle(QStringLiteral("トルミカ　") + FSubtitle);
    Writer.setCreator(QStringLiteral("torumika-export"));

    QPainter Painter;
    if (!Painter.begin(&Writer))
        throw TExportError(CannotWrite(Name, "the PDF could not be started"));
    Painter.setRenderHint(QPainter::LosslessImageRendering);
    const double UnitsPerPoint = kPdfResolution / kPointsPerInch;
    const int Width = Writer.width();
    const int Height = Writer.height();

    for (std::size_t I = 0; I < FPages.size(); ++I) {
        const TPage& Page = FPages[I];
        if (I > 0 && !Writer.newPage())
            throw TExportError(CannotWrite(Name, "a new page could not be started"));

        QRect Used;
        Painter.setPen(Qt::black);
        Painter.setFont(MinchoFontAt(kHeadingPoints));
        Painter.drawText(QRect(0, 0, Width, Height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         Page.Heading, &Used);
        Painter.setFont(MinchoFontAt(kSubtitlePoints));
        QRect SubtitleUsed;
        Painter.drawText(QRect(0, Used.bottom() + 1, Width, Height), Qt::AlignLeft | Qt::AlignTop, FSubtitle,
                         &SubtitleUsed);

        // The picture fills the width, or the height left, whichever is
        // tighter, and keeps its proportions.
        const int Top = SubtitleUsed.bottom() + 1 + static_cast<int>(kGapPoints * UnitsPerPoint);
        const QImage& Picture = Page.Picture;
        const double Scale =
            std::min(double(Width) / Picture.width(), double(Height - Top) / Picture.height());
        const QRectF Target(0, Top, Picture.width() * Scale, Picture.height() * Scale);
        // Whole-pixel enlargement keeps every line a clean block of dots.
        const double Dpi = kPdfResolution / Scale;
        const int Factor = std::max(1, static_cast<int>(std::ceil(kMinDpi / Dpi)));
        const QImage Enlarged = Factor == 1
                                    ? Picture
                                    : Picture.scaled(Picture.width() * Factor, Picture.height() * Factor,
                                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (Enlarged.isNull())
            throw TExportError(CannotWrite(Name, "no memory for the enlarged picture"));
        Painter.drawImage(Target, Enlarged);
        QPen Frame{QColor::fromRgb(kFrameColour)};
        Frame.setCosmetic(true);
        Painter.setPen(Frame);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Target);
    }
    if (!Painter.end())
        throw TExportError(CannotWrite(Name, "the PDF could not be completed"));
}
