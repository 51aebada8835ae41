#pragma once

#include "ExportOptions.h"

// How much memory an export holds at once, against what the machine has
// free: an encoder that runs out of memory half way has wasted the run, so
// a size beyond the memory at hand is refused before the lesson starts.

// Adds up the memory the run will hold at once, asks for it and gives it
// back, and compares it with what the machine has free. Throws
// TExportError when it does not fit.
void CheckMemory(const TExportOptions& Options);
