/*
 * GoogleTest picks up these overloads when an assertion fails, printing a point as (3, 4).
 */
#pragma once

#include <ostream>

#include "Graphics.h"

// Readable failure messages for the core's plain types.
inline void PrintTo(const TPoint& P, std::ostream* Out) { *Out << "(" << P.X << ", " << P.Y << ")"; }
inline void PrintTo(const TSize& S, std::ostream* Out) { *Out << S.Width << " x " << S.Height; }
// The closing parenthesis marks Right and Bottom as exclusive.
inline void PrintTo(const TRect& R, std::ostream* Out)
{
    *Out << "[" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}
