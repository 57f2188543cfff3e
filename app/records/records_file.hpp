// Opening a records file by what it holds: a ZIP is read as a Darwin Core
// Archive, anything else as a CSV or TSV export with a header line.
#pragma once

#include <filesystem>

#include "app/records/delimited_text.hpp"
#include "app/records/records.hpp"

namespace labrivo {

// The records of the file at `path`; messages name it by its file name.
// Throws RecordsError.
Records read_records_file(const std::filesystem::path& path, const RecordLimits& limits = {});

}  // namespace labrivo
