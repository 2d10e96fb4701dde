// Giving a finished file its name without ever replacing a file of that name.
#pragma once

#include <string>

namespace platform {

// Renames from to to, unless something already has the name to: then EEXIST and nothing changes.
// 0 when done, else the errno value. Where the file system cannot refuse in the rename itself (NFS),
// the file gets the new name as a second link before the old one goes; where it has no links
// either, the new name is first created exclusively and then renamed over.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
