#include "ExportError.h"

#include "ShownName.h"

std::string CannotWrite(const std::string& Path, const std::string& Reason)
{
    return "cannot write " + ShownName(Path) + ": " + Reason;
}
