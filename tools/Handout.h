#pragma once

#include <string>
#include <vector>

#include <QIODevice>
#include <QImage>
#include <QString>

// A printed handout of the lesson: one A4 page per step, headed by the
// step's caption and hint, with the picture after that step below. The text
// is set in the lesson's Mincho face as vector text; the picture is enlarged
// by whole pixels to at least kMinDpi, so that its one-pixel lines print
// sharp and unblurred.
class THandout {
public:
    static constexpr int kMinDpi = 300;

    // Subtitle names what the pages show, e.g. the sine/cosine choice.
    explicit THandout(QString Subtitle);

    void AddPage(const QString& Caption, const QString& Hint, const QImage& Picture);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Writes the PDF into Device. Name is the output's name for messages.
    void Write(QIODevice& Device, const std::string& Name) const;

private:
    struct TPage {
        QString Heading;
        QImage Picture;
    };
    QString FSubtitle;
    std::vector<TPage> FPages;
};
