#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the export: the message names what failed and why.
class TExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request that cannot be carried out as asked, found before any work is
// done: the program ends with its usage exit status.
class TExportRefused : public TExportError {
public:
    using TExportError::TExportError;
};

// The export was stopped by a signal; everything it had begun is removed.
struct TExportStopped {
    int Signal = 0;
};

// "cannot write PATH: REASON", the one way an output's failure is worded.
std::string CannotWrite(const std::string& Path, const std::string& Reason);
