// Telling a folder on a network file system from a local one.
#include <gtest/gtest.h>

#include "app/network_folder.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

TEST(NetworkFolder, NetworkFileSystemsAreNamedByTheirMagicNumbers) {
  // statfs(2) f_type values, from the file systems' documentation.
  const struct {
    long type;
    const char* name;
  } network[] = {{0x6969, "NFS"},
                 {0xFF534D42, "SMB/CIFS"},
                 {0xFE534D42, "SMB/CIFS"},
                 {0x517B, "SMB/CIFS"},
                 {0x00C36400, "CephFS"},
                 {0x01021997, "9P"},
                 // As a 32-bit signed f_type reports the CIFS magic number.
                 {static_cast<long>(static_cast<int>(0xFF534D42U)), "SMB/CIFS"}};
  for (const auto& file_system : network)
    EXPECT_EQ(network_file_system_named(file_system.type), file_system.name);
  // ext4, tmpfs, btrfs, xfs, overlayfs: local.
  for (const long local : {0xEF53L, 0x01021994L, 0x9123683EL, 0x58465342L, 0x794C7630L})
    EXPECT_EQ(network_file_system_named(local), std::nullopt) << std::hex << local;
}

TEST(NetworkFolder, ATemporaryFolderIsLocal) {
  zebrant::testing::TempDir folder;
  EXPECT_EQ(network_file_system(folder.path()), std::nullopt);
  EXPECT_EQ(
      network_folder_warning("NFS"),
      "This folder is on a network file system (NFS): the lock on labrivo.lock may not hold there, so two "
      "computers could issue the same numbers. A numbers database (labrivo-numbers.ini) is the safe way to "
      "share numbers.");
}

}  // namespace
}  // namespace labrivo
