#pragma once

#include <vector>

#include "CorePrint.h"
#include "QuorImage.h"

// The drawing control with its pixel origin where the test puts it ((0, 0)
// until it says otherwise, also once the picture is made), its projection
// switchable, and the path of its pen recorded.
class TTestImage : public TQuorImage {
public:
    void SetOrigin(int X, int Y)
    {
        FTestOrigin = {X, Y};
        TImageO::SetOrigin(X, Y);
    }
    // Nothing in the control turns the parallel projection off; tests of the
    // central projection do it here.
    void SetCentral() { FParallel = false; }

    struct TPenStep {
        bool Drawn;
        TPoint To;
        bool operator==(const TPenStep&) const = default;
    };
    std::vector<TPenStep> Path;

    void RecordPath()
    {
        Canvas().OnPenMove = [this](bool Drawn, TPoint To) { Path.push_back({Drawn, To}); };
    }

protected:
    void PictureCreated() override { TImageO::SetOrigin(FTestOrigin.X, FTestOrigin.Y); }

private:
    TPoint FTestOrigin{0, 0};
};
