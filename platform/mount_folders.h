// The folders that directly hold a mount point, from the system's table of mounts. A file
// mounted over another (a bind mount) is listed in its folder with the serial number of the
// file below it, not of the one that is read: in such a folder, two files listed with
// different serial numbers may still be one file.
#pragma once

#include <string>
#include <vector>

namespace platform {

class MountFolders {
  public:
    // Reads the table of mounts as it is now (/proc/self/mountinfo).
    MountFolders();

    // True when the open folder `folder` (a descriptor) directly holds a mount point, and also
    // when that cannot be told (no table of mounts, or the folder's path unknown).
    bool Hold(int folder) const;

  private:
    bool known_ = false;
    std::vector<std::string> folders_;  // sorted, each once
};

}  // namespace platform
