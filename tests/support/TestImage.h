#pragma once

#include <vector>

#include "CorePrint.h"
#include "QuorImage.h"

// The drawing control with its pixel origin settable, as a paint would set it,
// its projection switchable, and the path of its pen recorded.
class TTestImage : public TQuorImage {
public:
    using TImageO::SetOrigin;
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
};
