#pragma once

#include "ExportOptions.h"

// Which file each output option names, so that no two outputs of one run
// write over each other.

// Refuses (TExportRefused) two outputs that name one file, through whatever
// spelling or link, and a file inside the frames folder.
void CheckOutputsDistinct(const TExportOptions& Options);
