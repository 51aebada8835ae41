/*
 * Words a failed write; only the path goes through ShownText().
 */
#include "ExportError.h"

#include "ShownText.h"

std::string CannotWrite(const std::string& Path, const std::string& Reason)
{
    return "cannot write " + ShownText(Path) + ": " + Reason;
}
