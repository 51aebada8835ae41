#include "Worksheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include "AngleText.h"
#include "BitmapImage.h"
#include "ExportError.h"
#include "ExportOptions.h"
#include "QtFonts.h"
#include "Solve.h"
#include "TeachingFrames.h"
#include "Texts.h"
#include "ThetaReadout.h"
#include "Views.h"

namespace {

// Device units per inch of the PDF's drawing space: fine enough that text
// and the picture's placement land where they should to a fraction of a
// printed pixel.
constexpr int kPdfResolution = 1200;
constexpr double kMarginMm = 18.0;
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
constexpr double kTitlePoints = 9.0;
constexpr double kHeadingPoints = 16.0;
constexpr double kBodyPoints = 11.5;
constexpr double kTablePoints = 13.0;
// Space between blocks, the height of a line to write on and of a table row.
constexpr double kGapMm = 4.0;
constexpr double kRuleMm = 9.0;
constexpr double kRowMm = 11.0;
// The picture takes at most this share of the page's height.
constexpr double kPictureShare = 0.55;
// Writing lines go on while at least this much page is left for one.
constexpr double kMinRuleMm = 8.0;
constexpr double kColumnShares[] = {0.24, 0.30, 0.46};

constexpr QRgb kFrameColour = 0xFFA0A0A0u;
constexpr QRgb kRuleColour = 0xFFB0B0B0u;
constexpr QRgb kTitleColour = 0xFF606060u;
constexpr QRgb kHeaderFill = 0xFFEEEEEEu;

// The printable width of an A4 page inside the margins, in inches.
double PrintableWidthInches()
{
    return (QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() - 2 * kMarginMm) / kMmPerInch;
}

// Source in the chosen language, with {1}, {2}, ... filled in. Full-width
// brackets take no space beside them, whatever stands there: "π/45（4°）ずつ"
// where degrees would read "4° ずつ".
QString Localised(const char* Source, std::initializer_list<QString> Arguments = {})
{
    std::vector<std::string> Held;
    for (const QString& Argument : Arguments)
        Held.push_back(Argument.toStdString());
    const std::vector<std::string_view> Views(Held.begin(), Held.end());
    QString Text = QString::fromStdString(TrFormat(Source, std::span<const std::string_view>(Views)));
    static const QRegularExpression SpaceByBracket(QStringLiteral(" +(?=（)|(?<=）) +"));
    return Text.remove(SpaceByBracket);
}

// The worksheet's text is set in the proportional cut of the lesson's Mincho
// face: in the fixed-width cut the degree sign is a full character wide and
// reads as a space before a bracket or a word ("360° ）"), and English reads
// as typewriting. Where the proportional cut is missing, the lesson's face.
QFont MinchoAt(double Points)
{
    QFont Font = MinchoFont();
    Font.setFamilies(QStringList{QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝")} +
                     Font.families());
    Font.setPointSizeF(Points);
    return Font;
}

// Items as one list in the chosen language: "90°、180°、270°、360°" or
// "90°, 180°, 270° and 360°".
QString ListText(const QStringList& Items)
{
    QString Text;
    for (qsizetype I = 0; I < Items.size(); ++I) {
        if (I > 0)
            Text += QString::fromStdString(std::string(I + 1 == Items.size() ? Tr("worksheet list end", "、")
                                                                             : Tr("worksheet list", "、")));
        Text += Items[I];
    }
    return Text;
}

// The angles the question of step 2 asks about, in degrees: where P stands
// on an axis, so that the coordinate asked for is 1, 0 or −1.
std::vector<int> QuestionDegrees(bool Cosine)
{
    return Cosine ? std::vector<int>{0, 90, 180, 270} : std::vector<int>{90, 180, 270, 360};
}

// Draws text from the top of Area, wrapped; returns the bottom of what it used.
int DrawText(QPainter& Painter, const QFont& Font, const QRect& Area, const QString& Text, int Flags = 0)
{
    Painter.setFont(Font);
    QRect Used;
    Painter.drawText(Area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Flags, Text, &Used);
    return Used.bottom() + 1;
}

} // namespace

const std::vector<int>& TWorksheet::TableDegrees()
{
    static const std::vector<int> Degrees{0,   30,  45,  60,  90,  120, 135, 150, 180,
                                          210, 225, 240, 270, 300, 315, 330, 360};
    return Degrees;
}

QString TWorksheet::ValueText(int Degrees, bool Cosine)
{
    const double Angle = Degrees * std::numbers::pi / 180.0;
    const double Value = Cosine ? std::cos(Angle) : std::sin(Angle);
    constexpr int kDecimals = 3;
    return QString::fromStdString(ExactValueText(Value).value_or(DecimalText(Value, kDecimals)));
}

QFont TWorksheet::TextFont(double Points) { return MinchoAt(Points); }

int TWorksheet::PictureZoom(QSize PictureSize)
{
    const double Dpi = PictureSize.width() / PrintableWidthInches();
    return std::clamp(static_cast<int>(std::ceil(kMinDpi / Dpi)), 1, kMaxZoom);
}

TWorksheet::TWorksheet(bool Cosine, bool AngleInRadians, QString ChoiceText)
    : FCosine(Cosine), FAngleInRadians(AngleInRadians), FChoiceText(std::move(ChoiceText))
{
}

void TWorksheet::AddStep(int Step, const QString& Heading, TBitmap Picture)
{
    FSteps.push_back({Step, Heading, std::move(Picture)});
}

void TWorksheet::AddSolvePage(TBitmap Picture) { FSolvePicture = std::move(Picture); }

QString TWorksheet::SolveHeading() const
{
    const QString Level = QString::fromStdString(LevelText(kSolveLevel));
    return FCosine ? Localised("cos θ ＝ {1} を円とグラフで解く", {Level})
                   : Localised("sin θ ＝ {1} を円とグラフで解く", {Level});
}

std::vector<QString> TWorksheet::SolveGuidance() const
{
    const QString Level = QString::fromStdString(LevelText(kSolveLevel));
    const QString Function = FCosine ? QStringLiteral("cos θ") : QStringLiteral("sin θ");
    return {FCosine ? Localised("・直線 x ＝ {1} は単位円と、Ｐのｘ座標 cos θ が {1} になる点で交わります。",
                                {Level})
                    : Localised("・直線 y ＝ {1} は単位円と、Ｐのｙ座標 sin θ が {1} になる点で交わります。",
                                {Level}),
            Localised("・高さ {1} の線はグラフと同じ θ "
                      "のところで交わります。点線でつないだ交点どうしを確かめましょう。",
                      {Level}),
            Localised("・{1} ≦ θ ＜ {2} で {3} ＝ {4} となる θ をすべて求めましょう。",
                      {Angle(0), Angle(360), Function, Level})};
}

QString TWorksheet::SolveAnswer() const
{
    QStringList Angles;
    for (const double Theta : LevelSolutions(TCurveChoice::Of(FCosine), kSolveLevel))
        Angles << QString::fromStdString(AngleText(TRadians{Theta}, FAngleInRadians));
    const QString Level = QString::fromStdString(LevelText(kSolveLevel));
    const QString Function = FCosine ? QStringLiteral("cos θ") : QStringLiteral("sin θ");
    return Localised("{1} ＝ {2} の答え：θ ＝ {3} です。", {Function, Level, ListText(Angles)});
}

QString TWorksheet::Angle(int Degrees) const
{
    return QString::fromStdString(AngleText(TDegrees{Degrees}, FAngleInRadians));
}

QString TWorksheet::AngleWithDegrees(int Degrees) const
{
    if (!FAngleInRadians)
        return Angle(Degrees);
    const QString InDegrees = QString::fromStdString(AngleText(TDegrees{Degrees}, false));
    return Localised("{1}（{2}）", {Angle(Degrees), InDegrees});
}

QString TWorksheet::Question() const
{
    QStringList Angles;
    for (const int Degrees : QuestionDegrees(FCosine))
        Angles << Angle(Degrees);
    return FCosine ? Localised("・θ が {1} のとき、Ｐのｘ座標 cos θ はいくつでしょう。", {ListText(Angles)})
                   : Localised("・θ が {1} のとき、Ｐのｙ座標 sin θ はいくつでしょう。", {ListText(Angles)});
}

QString TWorksheet::QuestionAnswer() const
{
    QStringList Angles;
    QStringList Values;
    for (const int Degrees : QuestionDegrees(FCosine)) {
        Angles << Angle(Degrees);
        Values << ValueText(Degrees, FCosine);
    }
    return FCosine
               ? Localised("ステップ２の問いの答え：θ が {1} のとき、Ｐのｘ座標 cos θ はそれぞれ {2} です。",
                           {ListText(Angles), ListText(Values)})
               : Localised("ステップ２の問いの答え：θ が {1} のとき、Ｐのｙ座標 sin θ はそれぞれ {2} です。",
                           {ListText(Angles), ListText(Values)});
}

std::vector<QString> TWorksheet::Guidance(int Step) const
{
    const QString F = FCosine ? QStringLiteral("cos θ") : QStringLiteral("sin θ");
    // The lesson's points stand this many degrees apart.
    constexpr int kPointDegrees = 360 / kPointCount;
    switch (Step) {
    case 1:
        return {Localised("・原点Ｏを中心とする半径１の円（単位円）を、二つの向きから見ています。"),
                Localised("・下の図は円を正面から、上の図は円を床に置いて斜め上から見たものです。"),
                Localised("・二つの図で、ｘ軸・ｙ軸・ｚ軸がそれぞれどちらを向いているか確かめましょう。")};
    case 2:
        return {Localised("・点Ｐは θ ＝ {1} から {2} ずつ、円周を左回りに一周します。",
                          {Angle(0), AngleWithDegrees(kPointDegrees)}),
                FCosine ? Localised("・Ｐのｘ座標が cos θ です。Ｐからｙ軸に下ろした垂線ＰＨの長さは |cos θ| "
                                    "で、cos θ はＰがｙ軸より右にあれば正、左にあれば負です。")
                        : Localised("・Ｐのｙ座標が sin θ です。Ｐからｘ軸に下ろした垂線ＰＨの長さは |sin θ| "
                                    "で、sin θ はＰがｘ軸より上にあれば正、下にあれば負です。"),
                Question()};
    case 3:
        return {Localised("・各点Ｐで、ＰＨを長さを変えずに回して、Ｐの上にまっすぐ立てます。"),
                Localised("・{1} が負のところ（{2} ＜ θ ＜ {3}）では、線分は円の面より下に立ちます。",
                          {F, Angle(FCosine ? 90 : 180), Angle(FCosine ? 270 : 360)}),
                Localised("・立てた線分は半径１の円柱の側面に並びます。その先端をたどってみましょう。")};
    default: {
        // The side is peeled from both ends until it touches the cylinder
        // along these two lines, which never peel: the two parts lie on the
        // planes touching it there, and meet at an angle. In radians each
        // of these angles has its degrees beside it at its first mention.
        const int From = kLastContactFromStart * kPointDegrees;
        const int To = kLastContactFromEnd * kPointDegrees;
        return {
            Localised("・円柱の側面を切り開いて広げると、円周（長さ 2π）が横軸になります。"),
            Localised("・図の横軸は一本の直線ではありません。θ が {1} までの部分は θ ＝ {2} で、"
                      "{3} からの部分は θ ＝ {4} で円柱に接する平面に広げてあるので、"
                      "横軸は {5} のところで {6} 折れ曲がっています。",
                      {AngleWithDegrees(From), Angle(From), AngleWithDegrees(To), Angle(To),
                       Angle((From + To) / 2), AngleWithDegrees(To - From)}),
            Localised("・横軸の θ の位置に高さ {1} の線分が立ち、その先端が y ＝ {1} のグラフを描きます。",
                      {F}),
            Localised("・目盛りの 0、π/2、π、3π/2、2π で、グラフの高さがいくつか読み取りましょう。")};
    }
    }
}

void TWorksheet::Write(QIODevice& Device, const std::string& Name) const
{
    QPdfWriter Writer(&Device);
    Writer.setResolution(kPdfResolution);
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    Writer.setTitle(Localised("トルミカ　{1}　ワークシート", {FChoiceText}));
    Writer.setCreator(QStringLiteral("torumika-export"));

    QPainter Painter;
    if (!Painter.begin(&Writer))
        throw TExportError(CannotWrite(Name, "the PDF could not be started"));
    Painter.setRenderHint(QPainter::LosslessImageRendering);
    const double UnitsPerMm = kPdfResolution / kMmPerInch;
    const int Width = Writer.width();
    const int Height = Writer.height();
    const int Gap = static_cast<int>(kGapMm * UnitsPerMm);
    const QString Function = FCosine ? QStringLiteral("cos θ") : QStringLiteral("sin θ");
    int Page = 0;

    // Every page starts with the worksheet's name and its page number.
    const auto StartPage = [&]() {
        if (Page > 0 && !Writer.newPage())
            throw TExportError(CannotWrite(Name, "a new page could not be started"));
        ++Page;
        Painter.setPen(QColor::fromRgb(kTitleColour));
        const QString Title = Localised("トルミカ　{1}　ワークシート", {FChoiceText});
        DrawText(Painter, MinchoAt(kTitlePoints), QRect(0, 0, Width, Height),
                 QString::number(Page) + QStringLiteral(" / ") + QString::number(PageCount()),
                 Qt::AlignRight);
        const int Bottom = DrawText(Painter, MinchoAt(kTitlePoints), QRect(0, 0, Width, Height), Title);
        Painter.setPen(Qt::black);
        return Bottom + Gap;
    };

    // A page of a picture: its heading, the picture, what to look at and
    // lines to write on.
    const auto PicturePage = [&](const QString& PageHeading, const TBitmap& PagePicture,
                                 const std::vector<QString>& Lines) {
        int Top = StartPage();
        Top = DrawText(Painter, MinchoAt(kHeadingPoints), QRect(0, Top, Width, Height), PageHeading) + Gap;

        // The picture fills the width, or its share of the height, and keeps
        // its proportions.
        const QImage Picture = ImageOver(PagePicture);
        const double Scale =
            std::min(double(Width) / Picture.width(), kPictureShare * Height / Picture.height());
        const QRectF Target(0, Top, Picture.width() * Scale, Picture.height() * Scale);
        Painter.drawImage(Target, Picture);
        QPen Frame{QColor::fromRgb(kFrameColour)};
        Frame.setCosmetic(true);
        Painter.setPen(Frame);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Target);
        Painter.setPen(Qt::black);
        Top = static_cast<int>(Target.bottom()) + 2 * Gap;

        Top = DrawText(Painter, MinchoAt(kHeadingPoints * 0.8), QRect(0, Top, Width, Height),
                       Localised("見るところ")) +
              Gap / 2;
        for (const QString& Line : Lines)
            Top = DrawText(Painter, MinchoAt(kBodyPoints), QRect(0, Top, Width, Height), Line) + Gap / 2;
        Top += Gap;
        Top = DrawText(Painter, MinchoAt(kHeadingPoints * 0.8), QRect(0, Top, Width, Height),
                       Localised("気づいたこと"));
        QPen Rule{QColor::fromRgb(kRuleColour)};
        Rule.setCosmetic(true);
        Painter.setPen(Rule);
        const int RuleStep = static_cast<int>(kRuleMm * UnitsPerMm);
        for (int Y = Top + RuleStep; Y <= Height - static_cast<int>(kMinRuleMm * UnitsPerMm) + RuleStep;
             Y += RuleStep)
            Painter.drawLine(0, Y, Width, Y);
        Painter.setPen(Qt::black);
    };
    for (const TStepPage& Step : FSteps)
        PicturePage(Step.Heading, Step.Picture, Guidance(Step.Step));
    if (HasSolvePage())
        PicturePage(SolveHeading(), FSolvePicture, SolveGuidance());

    // The table, first to fill in, then with the answers.
    for (const bool Answers : {false, true}) {
        int Top = StartPage();
        const QString Heading = Answers ? Localised("解答　θ と {1} の値", {Function})
                                        : Localised("θ と {1} の値の表", {Function});
        Top = DrawText(Painter, MinchoAt(kHeadingPoints), QRect(0, Top, Width, Height), Heading) + Gap;
        const QString Intro =
            Answers ? Localised("前のページの表の答えです。ステップ４の図の目盛りとも比べてみましょう。")
                    : Localised("{1} の欄を埋めましょう。分数や √ を使ってかまいません。", {Function});
        Top = DrawText(Painter, MinchoAt(kBodyPoints), QRect(0, Top, Width, Height), Intro) + Gap / 2;
        // The question of step 2 answered, when its page is in the worksheet.
        const bool AskedInStep2 =
            std::any_of(FSteps.begin(), FSteps.end(), [](const TStepPage& S) { return S.Step == 2; });
        if (Answers && AskedInStep2)
            Top = DrawText(Painter, MinchoAt(kBodyPoints), QRect(0, Top, Width, Height), QuestionAnswer()) +
                  Gap / 2;
        if (Answers && HasSolvePage())
            Top = DrawText(Painter, MinchoAt(kBodyPoints), QRect(0, Top, Width, Height), SolveAnswer()) +
                  Gap / 2;
        Top += 3 * Gap / 2;

        // The angle first in the unit the lesson's angles read in.
        QStringList Header{Localised("θ（度）"), Localised("θ（ラジアン）"), Function};
        if (FAngleInRadians)
            Header.swapItemsAt(0, 1);
        const int Rows = static_cast<int>(TableDegrees().size()) + 1;
        const int RowHeight = std::min(static_cast<int>(kRowMm * UnitsPerMm), (Height - Top) / Rows);
        std::vector<int> Columns{0};
        for (const double Share : kColumnShares)
            Columns.push_back(Columns.back() + static_cast<int>(Share * Width));
        Painter.setFont(MinchoAt(kTablePoints));
        QPen Line{Qt::black};
        Line.setCosmetic(true);
        for (int Row = 0; Row < Rows; ++Row) {
            const int Y = Top + Row * RowHeight;
            QStringList Cells = Header;
            if (Row > 0) {
                const int Degrees = TableDegrees()[static_cast<std::size_t>(Row - 1)];
                const QString InDegrees = QString::fromStdString(AngleText(TDegrees{Degrees}, false));
                const QString InRadians = QString::fromStdString(AngleText(TDegrees{Degrees}, true));
                Cells = {FAngleInRadians ? InRadians : InDegrees, FAngleInRadians ? InDegrees : InRadians,
                         Answers ? ValueText(Degrees, FCosine) : QString()};
            }
            for (int Column = 0; Column < 3; ++Column) {
                const QRect Cell(Columns[Column], Y, Columns[Column + 1] - Columns[Column], RowHeight);
                Painter.setPen(Line);
                Painter.setBrush(Row == 0 ? QBrush(QColor::fromRgb(kHeaderFill)) : QBrush(Qt::NoBrush));
                Painter.drawRect(Cell);
                Painter.drawText(Cell, Qt::AlignCenter, Cells[Column]);
            }
        }
        Painter.setBrush(Qt::NoBrush);
    }
    if (!Painter.end())
        throw TExportError(CannotWrite(Name, "the PDF could not be completed"));
}

TTeachingLayer::TTexts TWorksheetPages::WorksheetTexts(TTeachingLayer::TTexts Texts)
{
    // Steps 3 and 4 in the worksheet's words, over their pictures and as
    // their headings.
    constexpr std::size_t kStandStep = 2;
    constexpr std::size_t kPeelStep = 3;
    Texts.Hints[kStandStep] = Tr("worksheet step", "ＰＨをＰの上に立てる");
    Texts.Hints[kPeelStep] = Tr("worksheet step", "円柱の側面を剥がす");
    return Texts;
}

TWorksheetPages::TWorksheetPages(TWorksheet& Worksheet, QSize PictureSize,
                                 const std::array<TProjection, 2>& Views, bool Cosine, bool AngleInRadians,
                                 TTeachingLayer::TTexts Texts, std::optional<double> Theta,
                                 TCompareChoice Compare)
    : FWorksheet(Worksheet),
      FLayer({PictureSize.width(), PictureSize.height()}, Views, TWorksheet::PictureZoom(PictureSize), Cosine,
             AngleInRadians, WorksheetTexts(std::move(Texts))),
      FTheta(Theta), FCompare(Compare),
      FSolveHighlight(TSize{PictureSize.width(), PictureSize.height()}, Views, FLayer.Zoom(), AngleInRadians)
{
    if (FLayer.Layer().IsNull())
        throw TExportError("no memory for the worksheet's labels");
    if (FTheta || FCompare != TCompareChoice{}) {
        FHighlight.emplace(TSize{PictureSize.width(), PictureSize.height()}, Views, FLayer.Zoom(),
                           AngleInRadians);
        if (FHighlight->Layer().IsNull())
            throw TExportError("no memory for the worksheet's highlight");
    }
    if (FSolveHighlight.Layer().IsNull())
        throw TExportError("no memory for the worksheet's highlight");
    FSolveHighlight.SetReadouts(false);
}

TBitmap TWorksheetPages::PagePicture(const TBitmap& Picture, const TLessonMoment& Moment,
                                     TThetaHighlight* Highlight)
{
    const int Zoom = FLayer.Zoom();
    TBitmap Page(Picture.Width() * Zoom, Picture.Height() * Zoom);
    if (Page.IsNull())
        throw TExportError("no memory for the worksheet's picture");
    ZoomArea(Picture, Page, Picture.Rect(), Zoom);
    // The labels keep clear of the highlight, which goes over them; the
    // picture a step leaves stands at that step.
    if (Highlight)
        static_cast<void>(Highlight->Show(Moment.Step, Moment.Curve, Moment.HandTheta, Moment.Compare));
    static_cast<void>(FLayer.Show(Moment, Picture, Highlight ? &Highlight->Layer() : nullptr));
    FLayer.Compose(Page, Page.Rect());
    if (Highlight)
        Highlight->Compose(Page, Page.Rect());
    return Page;
}

void TWorksheetPages::FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                                 const std::vector<TRect>&)
{
    if (!Frame.Moment.Finished)
        return;
    // With an angle set, the labels give way to its highlight, as the
    // window's do.
    TLessonMoment Moment = Frame.Moment;
    Moment.HandTheta = FTheta;
    Moment.Compare = FCompare;
    TBitmap Page = PagePicture(Picture, Moment, FHighlight ? &*FHighlight : nullptr);
    FWorksheet.AddStep(Frame.Moment.Step, QString::fromStdString(FLayer.Heading(Frame.Moment.Step)),
                       std::move(Page));
    if (Frame.Moment.Step != 4)
        return;
    // The solving page: the level line alone over the finished lesson.
    TLessonMoment Solve = Frame.Moment;
    Solve.Compare.Level = TWorksheet::kSolveLevel;
    FWorksheet.AddSolvePage(PagePicture(Picture, Solve, &FSolveHighlight));
}
