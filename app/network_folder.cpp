#include "app/network_folder.hpp"

#include <sys/vfs.h>

#include <utility>

#include "app/numbers_source.hpp"
#include "app/run_lock.hpp"

namespace labrivo {

namespace {

// statfs(2) f_type values of the file systems whose files live on another
// computer (linux/magic.h and the file systems' own sources).
constexpr std::pair<unsigned long, const char*> kNetworkFileSystems[] = {
    {0x6969, "NFS"},          {0x517B, "SMB/CIFS"},                        // smbfs
    {0xFF534D42, "SMB/CIFS"},                                              // cifs
    {0xFE534D42, "SMB/CIFS"},                                              // smb3
    {0x564C, "NCP"},          {0x5346414F, "AFS"},   {0x6B414653, "AFS"},  // kAFS
    {0x73757245, "Coda"},     {0x01021997, "9P"},    {0x00C36400, "CephFS"},       {0x47504653, "GPFS"},
    {0x0BD00BD0, "Lustre"},   {0x013111A8, "IBRIX"}, {0x19830326, "FhGFS/BeeGFS"}, {0x7461636F, "OCFS2"},
    {0x01161970, "GFS2"},
};

}  // namespace

std::optional<std::string> network_file_system_named(long type) {
  // f_type is signed on some systems: compare its low 32 bits.
  const unsigned long magic = static_cast<unsigned long>(type) & 0xFFFFFFFFUL;
  for (const auto& [number, name] : kNetworkFileSystems) {
    if (number == magic) return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> network_file_system(const std::filesystem::path& folder) {
  struct statfs info {};
  if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
  return network_file_system_named(static_cast<long>(info.f_type));
}

std::string network_folder_warning(const std::string& file_system) {
  return "This folder is on a network file system (" + file_system + "): the lock on " + kLockFileName +
         " may not hold there, so two computers could issue the same numbers. A numbers database (" +
         kNumbersConfigFileName + ") is the safe way to share numbers.";
}

}  // namespace labrivo
