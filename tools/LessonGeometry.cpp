#include "LessonGeometry.h"

#include <cmath>

#include "Views.h"

// The lesson's own drawing control, with the origin the lesson window's
// paint gives it. It is never shown, so nothing else sets the origin.
class TLessonGeometry::TProjector : public TQuorImage {
public:
    using TImageO::SetOrigin;
};

TLessonGeometry::TLessonGeometry(QPoint PixelOrigin) : FProjector(std::make_unique<TProjector>())
{
    FProjector->SetOrigin(PixelOrigin.x(), PixelOrigin.y());
}

TLessonGeometry::~TLessonGeometry() = default;

QPoint TLessonGeometry::Pixel(int View, const TVector3& P) const
{
    const TViewSetup& Setup = ViewTable.at(static_cast<std::size_t>(View));
    FProjector->SetOffset(Setup.OffsetX, Setup.OffsetY);
    FProjector->SetAxisImages(Setup.XX, Setup.XY, Setup.YX, Setup.YY, Setup.ZX, Setup.ZY);
    double PlaneX = 0;
    double PlaneY = 0;
    FProjector->SpaceToPlane(P.X, P.Y, P.Z, PlaneX, PlaneY);
    double ChartX = 0;
    double ChartY = 0;
    FProjector->PlaneToChart(PlaneX, PlaneY, ChartX, ChartY);
    int X = 0;
    int Y = 0;
    FProjector->ChartToPixel(ChartX, ChartY, X, Y);
    return {X, Y};
}

TVector3 TLessonGeometry::CirclePoint(double Theta) { return {std::cos(Theta), std::sin(Theta), 0}; }

double TLessonGeometry::Height(double Theta, bool Cosine)
{
    return Cosine ? std::cos(Theta) : std::sin(Theta);
}

TVector3 TLessonGeometry::UnrolledFoot(double Theta)
{
    const double FirstContact = LessonAngle(kLastContactFromStart);
    const double SecondContact = LessonAngle(kLastContactFromEnd);
    if (Theta > FirstContact && Theta < SecondContact)
        return CirclePoint(Theta);
    // The side touches the cylinder at angle A; a point lies along the
    // tangent there, as far from the touching point as the arc between them.
    const double A = Theta <= FirstContact ? FirstContact : SecondContact;
    const double Ca = std::cos(A);
    const double Sa = std::sin(A);
    return {(A - Theta) * Sa + Ca, Sa - (A - Theta) * Ca, 0};
}
