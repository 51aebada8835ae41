#pragma once

#include <string>
#include <vector>

#include <QIODevice>
#include <QImage>
#include <QString>

#include "LessonRecorder.h"
#include "TeachingLayer.h"

// A worksheet for the lesson, printed on A4: a page for each step with the
// labelled picture the step leaves, its caption and a few lines on what to
// look at; then a table of θ against sin θ (or cos θ) to fill in, and the
// same table with the answers. The text is set in the lesson's Mincho face
// and stays text in the PDF; the picture is magnified by whole pixels, its
// labels drawn at that size, so that it prints at kMinDpi or finer.
class TWorksheet {
public:
    static constexpr int kMinDpi = 300;

    // The angles of the table, in degrees.
    static const std::vector<int>& TableDegrees();
    // An angle of the table in radians, as a fraction of π: "3π/4".
    static QString RadianText(int Degrees);
    // The exact value of sin (or cos) at Degrees, with its decimal where
    // it is not a whole number or a half: "√3/2 ≈ 0.866".
    static QString ValueText(int Degrees, bool Cosine);
    // The magnification at which a picture of PictureSize prints at
    // kMinDpi or finer across the page, at most kMaxZoom.
    static int PictureZoom(QSize PictureSize);

    // ChoiceText names the curve as the window's choice does ("ｓｉｎθ").
    TWorksheet(bool Cosine, QString ChoiceText);

    // Heading is the step's caption and hint; Picture the labelled picture.
    void AddStep(int Step, const QString& Heading, const QImage& Picture);
    int PageCount() const { return static_cast<int>(FSteps.size()) + 2; }
    // Writes the PDF into Device. Name is the output's name for messages.
    void Write(QIODevice& Device, const std::string& Name) const;

    // The lines on what to look at after Step.
    std::vector<QString> Guidance(int Step) const;

private:
    struct TStepPage {
        int Step;
        QString Heading;
        QImage Picture;
    };
    bool FCosine;
    QString FChoiceText;
    std::vector<TStepPage> FSteps;
};

// Takes the picture after each step, magnifies it and labels it, for the
// worksheet's pages.
class TWorksheetPages : public TFrameSink {
public:
    TWorksheetPages(TWorksheet& Worksheet, QSize PictureSize, QPoint PixelOrigin, bool Cosine,
                    bool AngleInRadians, TTeachingLayer::TTexts Texts);

    void FrameShown(const QImage&, const TTimelineFrame&, const QRegion&) override {}
    void StepFinished(int Step, const QImage& Picture) override;

private:
    TWorksheet& FWorksheet;
    TTeachingLayer FLayer;
};
