#pragma once

#include <string>

// A file name as bytes, shown readably on one line: printable text as it
// is, a backslash doubled, control characters and bytes that are not UTF-8
// as \n, \t or \xHH.
std::string ShownName(const std::string& Name);
