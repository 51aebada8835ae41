#pragma once

#include <memory>

#include <QPoint>

#include "QuorImage.h"

// Where the lesson's points of space land on its picture, found the way the
// lesson finds them: a drawing control of our own, with the lesson's pixel
// origin, is set to each view from ViewTable and carries the point through
// the same levels (space, plane, chart, pixel) as the lesson's drawing does.
class TLessonGeometry {
public:
    // The views, in ViewTable's order.
    static constexpr int kLowerView = 0;
    static constexpr int kUpperView = 1;

    // PixelOrigin is the lesson's drawing control's pixel origin.
    explicit TLessonGeometry(QPoint PixelOrigin);
    ~TLessonGeometry();
    TLessonGeometry(const TLessonGeometry&) = delete;
    TLessonGeometry& operator=(const TLessonGeometry&) = delete;

    // The pixel on which the lesson draws the space point P in View.
    QPoint Pixel(int View, const TVector3& P) const;

    // The point of the circle at angle Theta (radians), and its height on
    // the cylinder's side: sin Theta, or cos Theta with Cosine.
    static TVector3 CirclePoint(double Theta);
    static double Height(double Theta, bool Cosine);
    // Where the last step leaves the foot of the cylinder's side at angle
    // Theta (0 to 2π): unrolled onto the plane that touches the cylinder at
    // the last contact of its peel, or, between the two contacts, still on
    // the circle.
    static TVector3 UnrolledFoot(double Theta);

private:
    class TProjector;
    std::unique_ptr<TProjector> FProjector;
};
