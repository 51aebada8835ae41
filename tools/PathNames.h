#pragma once

#include <string>

// Paths taken as bytes, as the command line gives them: split into their
// folder and name, and followed through symbolic links.

struct TSplitPath {
    std::string Folder;
    std::string Name;
};
// "." for a bare name, "/" for a name at the root.
TSplitPath SplitPath(const std::string& Path);

// Follows symbolic links at Path until it reaches something that is not
// one, or a name that does not exist yet. Error is set on a loop.
std::string ResolveLinks(std::string Path, int& Error);
