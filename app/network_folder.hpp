// Whether a folder lies on a network file system, where the run lock may not
// keep two computers apart: SMB/CIFS mounted with "nobrl", or NFS without a
// working lock daemon, accept a lock without holding it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace labrivo {

// The name of the network file system with the statfs(2) magic number
// `type` ("NFS", "SMB/CIFS", ...); nothing for a local one.
std::optional<std::string> network_file_system_named(long type);

// The network file system `folder` is on; nothing when it is local or cannot
// be told.
std::optional<std::string> network_file_system(const std::filesystem::path& folder);

// What a folder-mode run says, once, when its folder is on `file_system`.
std::string network_folder_warning(const std::string& file_system);

}  // namespace labrivo
