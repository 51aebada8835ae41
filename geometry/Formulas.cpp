/*
 * Writes the circle point for T radians; T = 0 gives (1, 0, 0).
 */
#include "Formulas.h"

void UnitCircle(double T, double& X, double& Y, double& Z)
{
    X = std::cos(T);
    Y = std::sin(T);
    Z = 0;
}
