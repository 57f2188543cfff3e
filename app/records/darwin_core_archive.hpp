// Darwin Core Archives: a ZIP holding meta.xml, which names the core data file
// and describes it (separator, quote, line end, header lines, encoding) and
// the Darwin Core term of each of its columns. The records take their column
// names from the terms (http://rs.tdwg.org/dwc/terms/catalogNumber gives
// "catalogNumber"); a column without a term keeps its header line's name.
//
// Archives are read defensively: entries are unpacked only up to the limits
// (a ZIP bomb is refused before it fills memory), the core file must lie
// inside the archive (no "..", no absolute path), and meta.xml may not declare
// a document type (no entities, no network).
#pragma once

#include <filesystem>

#include "app/records/delimited_text.hpp"
#include "app/records/records.hpp"

namespace labrivo {

// The core records of the archive at `path`; messages name it by its file
// name. Throws RecordsError.
Records read_darwin_core_archive(const std::filesystem::path& path, const RecordLimits& limits = {});

}  // namespace labrivo
