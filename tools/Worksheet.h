#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QIODevice>
#include <QSize>
#include <QString>

#include "Bitmap.h"
#include "LessonRecorder.h"
#include "TeachingLayer.h"
#include "ThetaHighlight.h"

// A worksheet for the lesson, printed on A4: a page for each step with the
// labelled picture the step leaves, its caption and a few lines on what to
// look at; then a table of θ against sin θ (or cos θ) to fill in, and the
// same table with the answers. Angles read in degrees or in radians, as the
// labels do. The text is set in the proportional cut of the lesson's Mincho
// face and stays text in the PDF; the picture is magnified by whole pixels,
// its labels with it, so that it prints at kMinDpi or finer.
class TWorksheet {
public:
    static constexpr int kMinDpi = 300;

    // The angles of the table, in degrees.
    static const std::vector<int>& TableDegrees();
    // The exact value of sin (or cos) at Degrees, with its decimal where
    // it is not a whole number or a half: "√3/2 ≈ 0.866".
    static QString ValueText(int Degrees, bool Cosine);
    // The face the worksheet's text is set in, at Points.
    static QFont TextFont(double Points);
    // The magnification at which a picture of PictureSize prints at
    // kMinDpi or finer across the page, at most kMaxZoom.
    static int PictureZoom(QSize PictureSize);

    // ChoiceText names the curve as the window's choice does ("ｓｉｎθ").
    TWorksheet(bool Cosine, bool AngleInRadians, QString ChoiceText);

    // Heading is the step's caption and hint; Picture the labelled picture.
    void AddStep(int Step, const QString& Heading, TBitmap Picture);
    // The page that solves sin θ = kSolveLevel (cos θ with the cosine) on
    // the circle and on the graph, with Picture the labelled picture of step
    // 4 with the level line and its crossings, the solutions left out; its
    // answer goes on the answers' page.
    static constexpr double kSolveLevel = 0.5;
    void AddSolvePage(TBitmap Picture);
    bool HasSolvePage() const { return !FSolvePicture.IsNull(); }
    const TBitmap& SolvePicture() const { return FSolvePicture; }
    int PageCount() const { return static_cast<int>(FSteps.size()) + (HasSolvePage() ? 1 : 0) + 2; }
    // The picture of the Index-th step's page, from 0, as it is printed.
    const TBitmap& StepPicture(std::size_t Index) const { return FSteps.at(Index).Picture; }
    // Writes the PDF into Device. Name is the output's name for messages.
    void Write(QIODevice& Device, const std::string& Name) const;

    // The lines on what to look at after Step.
    std::vector<QString> Guidance(int Step) const;
    // The question of step 2, on the coordinate of P at four angles, and
    // its answer as the answers' page gives it.
    QString Question() const;
    QString QuestionAnswer() const;
    // The solving page's heading, its lines and its answer.
    QString SolveHeading() const;
    std::vector<QString> SolveGuidance() const;
    QString SolveAnswer() const;

private:
    struct TStepPage {
        int Step;
        QString Heading;
        TBitmap Picture;
    };
    // Angle as the worksheet writes it.
    QString Angle(int Degrees) const;
    // The same, in radians with its degrees beside it: "67π/45 (268°)".
    QString AngleWithDegrees(int Degrees) const;

    bool FCosine;
    bool FAngleInRadians;
    QString FChoiceText;
    std::vector<TStepPage> FSteps;
    TBitmap FSolvePicture;
};

// Takes the picture each step leaves, magnifies it and labels it as that
// moment of the lesson, for the worksheet's pages; with an angle set by
// hand, highlights it over the labels as the picture stands.
class TWorksheetPages : public TFrameSink {
public:
    // Views are the lesson's two views on its picture, in ViewTable's order;
    // Theta the angle set by hand, in radians, or none; Compare what is
    // shown beside the lesson. The picture step 4 leaves makes the solving
    // page's too.
    TWorksheetPages(TWorksheet& Worksheet, QSize PictureSize, const std::array<TProjection, 2>& Views,
                    bool Cosine, bool AngleInRadians, TTeachingLayer::TTexts Texts,
                    std::optional<double> Theta = std::nullopt, TCompareChoice Compare = {});

    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override;

    // Texts as the lesson's labels have them, with the worksheet's own
    // wording where it differs.
    static TTeachingLayer::TTexts WorksheetTexts(TTeachingLayer::TTexts Texts);

private:
    // The picture Picture shows at Moment, magnified and labelled, with
    // Highlight over it when there is one.
    TBitmap PagePicture(const TBitmap& Picture, const TLessonMoment& Moment, TThetaHighlight* Highlight);

    TWorksheet& FWorksheet;
    TTeachingLayer FLayer;
    std::optional<double> FTheta;
    TCompareChoice FCompare;
    std::optional<TThetaHighlight> FHighlight;
    // The level line of the solving page, its solutions not written.
    TThetaHighlight FSolveHighlight;
};
