#pragma once

#include <string>
#include <string_view>

// Text given from outside (a file name, a command-line argument) as bytes,
// shown readably on one line of a terminal: printable text as it is, a
// backslash doubled, control characters and bytes that are not UTF-8 as \n,
// \t, \r or \xHH, so that nothing given can break the line or send the
// terminal an escape sequence.
std::string ShownText(std::string_view Bytes);
// Text given from outside as a message quotes it: ShownText between single
// quotes, so that an empty argument, or one of spaces, shows as one.
std::string QuotedText(std::string_view Bytes);
