/*
 * Reads the core table of a Darwin Core Archive, a ZIP file whose meta.xml says which entry holds
 * the data and how it is delimited. read_darwin_core_archive unpacks meta.xml, has
 * core_description turn it into a location, a format and a list of fields, then unpacks that entry
 * and parses it as a delimited table. Column names are settled last, from the header line, the
 * terms and the id, before constant columns are added. Problems found on the way are thrown as
 * RecordsError, worded by one ArchiveErrors object that carries the archive's name.
 */
#include "app/records/darwin_core_archive.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace labrivo {

namespace {

struct ZipCloser {
  // zip_discard closes without writing anything back, which suits an archive that is only read.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct XmlDocumentFreer {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XmlTextFreer {
  // xmlFree is a function pointer variable in libxml2, so it needs this wrapper to serve as a
  // deleter type.
  void operator()(xmlChar* text) const { xmlFree(text); }
};

// The errors of one archive: "<archive>: ..." and "<archive>, <entry>: ...".
class ArchiveErrors {
 public:
  explicit ArchiveErrors(std::string archive) : archive_(std::move(archive)) {}
  const std::string& archive() const { return archive_; }
  RecordsError operator()(std::string_view why) const {
    return RecordsError(archive_ + ": " + std::string(why));
  }
  // Both forms return the error and do not throw it; the caller writes the throw, which keeps the
  // end of the path visible there.
  RecordsError operator()(std::string_view entry, std::string_view why) const {
    return RecordsError(archive_ + ", " + std::string(entry) + ": " + std::string(why));
  }

 private:
  std::string archive_;
};

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The entry `name`, unpacked up to `most_bytes`: the size the archive
// declares is not trusted, the reading stops one byte past the limit.
std::string read_entry(zip_t* archive, zip_int64_t index, const std::string& name, std::size_t most_bytes,
                       const ArchiveErrors& error) {
  const std::string too_large = "larger than the " + std::to_string(most_bytes) +
                                " bytes an entry may unpack to (is the archive a ZIP bomb?)";
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    throw error(name, zip_strerror(archive));
  }
  // An early way out when the archive itself declares too large a size. `valid` says whether the
  // size was filled in at all; if it was not, the count kept in the loop below decides.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > most_bytes) throw error(name, too_large);
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) throw error(name, std::string("cannot be unpacked (") + zip_strerror(archive) + ")");
  std::string content;
  char buffer[65536];
  while (true) {
    const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
    if (read < 0)
      throw error(name, std::string("cannot be unpacked (") + zip_file_strerror(file.get()) + ")");
    if (read == 0) break;
    // Tested before appending, so `content` never grows past the limit. With a limit of 100000, a
    // first block of 65536 is kept, and a second of 34465 would make 100001 and is refused.
    if (content.size() + static_cast<std::size_t>(read) > most_bytes) throw error(name, too_large);
    content.append(buffer, static_cast<std::size_t>(read));
  }
  return content;
}

zip_int64_t entry_index(zip_t* archive, const std::string& name) {
  // With no flags the name must match exactly, letter case included; a negative result means there
  // is no such entry.
  return zip_name_locate(archive, name.c_str(), 0);
}

// A location that stays inside the archive: relative, without "..", "." or empty steps.
bool inside_archive(std::string_view location) {
  // Backslashes and colons are refused anywhere in the name, which rules out Windows separators,
  // drive letters and URLs.
  if (location.empty() || location.front() == '/' || location.find('\\') != std::string_view::npos ||
      location.find(':') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = location.find('/', start);
    const std::string_view step =
        location.substr(start, stop == std::string_view::npos ? stop : stop - start);
    // "data/occurrence.txt" is checked as "data" and then "occurrence.txt" and passes. "data//x"
    // has an empty step in the middle and "data/" one at its end, so both are refused.
    if (step.empty() || step == "." || step == "..") return false;
    if (stop == std::string_view::npos) return true;
    start = stop + 1;
  }
}

// libxml2 keeps the name without its namespace prefix, so <dwc:core> matches "core" as well; the
// namespace itself is not compared.
std::string_view local_name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Looks at direct children only, in document order. The pointers belong to the document and must
// not outlive it.
std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && local_name(child) == name) found.push_back(child);
  }
  return found;
}

// Keeps a missing attribute apart from an empty one. fieldsEnclosedBy depends on this: missing
// means the default quote, empty means no quoting.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
  const std::unique_ptr<xmlChar, XmlTextFreer> value(
      xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
  if (!value) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(value.get()));
}

std::string text_of(const xmlNode* node) {
  const std::unique_ptr<xmlChar, XmlTextFreer> value(xmlNodeGetContent(node));
  std::string text = value ? reinterpret_cast<const char*>(value.get()) : "";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  // The end is trimmed first, so text of blanks alone is already empty here and the search has
  // nothing to skip.
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  return text;
}

// The characters meta.xml writes with escapes: "\t", "\n", "\r", "\\".
std::string unescaped(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      // An unknown escape yields the character after the backslash, which also turns a doubled
      // backslash into one. A lone backslash at the very end goes to the other branch and stays.
      result += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

// "http://rs.tdwg.org/dwc/terms/catalogNumber" -> "catalogNumber".
std::string term_name(std::string_view term) {
  // A term without any of these separators is kept whole. One that ends in a separator gives an
  // empty name, which core_description refuses.
  const std::size_t last = term.find_last_of("/#:");
  return std::string(last == std::string_view::npos ? term : term.substr(last + 1));
}

std::optional<std::size_t> whole_number(std::string_view text) {
  // Six characters at most, so the largest result is 999999: std::stoul cannot overflow, and the
  // value fits the int used for header lines. Signs, blanks and an empty text give nothing.
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoul(std::string(text));
}

struct CoreField {
  std::optional<std::size_t> index;  // nothing: a constant column of its default
  std::string name;
  std::string default_value;
};

struct CoreDescription {
  std::string location;
  DelimitedFormat format;
  std::optional<std::size_t> id_index;
  std::vector<CoreField> fields;
};

CoreDescription core_description(const std::string& meta, const ArchiveErrors& archive_error) {
  const auto error = [&](std::string_view why) { return archive_error("meta.xml", why); };
  // The parser may not use the network and prints nothing itself; the reason for a failure is
  // fetched from xmlGetLastError below.
  const std::unique_ptr<xmlDoc, XmlDocumentFreer> document(
      xmlReadMemory(meta.data(), static_cast<int>(meta.size()), "meta.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document) {
    const xmlError* last = xmlGetLastError();
    std::string why = last && last->message ? last->message : "unknown error";
    while (!why.empty() && why.back() == '\n') why.pop_back();
    throw error("not well-formed XML (line " + std::to_string(last ? last->line : 0) + ": " + why + ")");
  }
  // Without a document type no entities can be declared, so the texts and attributes read below
  // expand only XML's predefined entities and character references.
  if (document->intSubset != nullptr) throw error("a document type declaration is not accepted");
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || local_name(root) != "archive") throw error("the root element is not <archive>");
  const std::vector<const xmlNode*> cores = children(root, "core");
  if (cores.size() != 1)
    throw error("an archive has one <core>, this one has " + std::to_string(cores.size()));
  const xmlNode* core = cores.front();

  CoreDescription description;
  const std::vector<const xmlNode*> files = children(core, "files");
  // None or several <files> give an empty list here, so the one check below covers them along with
  // a wrong number of <location> elements.
  const std::vector<const xmlNode*> locations =
      files.size() == 1 ? children(files.front(), "location") : std::vector<const xmlNode*>{};
  if (locations.size() != 1) throw error("the <core> names no single <files><location>");
  description.location = text_of(locations.front());

  const std::string encoding = attribute(core, "encoding").value_or("UTF-8");
  std::string lower = encoding;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  if (lower != "utf-8" && lower != "utf8") {
    throw error("the core file's encoding is " + in_quotes(encoding) + "; only UTF-8 is read");
  }
  const std::string separator = unescaped(attribute(core, "fieldsTerminatedBy").value_or(","));
  // Measured after unescaping, so a backslash and "t" count as one tab. The size is in bytes: "||"
  // is refused, and so is a single character that takes several bytes in UTF-8. A quote or a line
  // end would clash with the table's own syntax.
  if (separator.size() != 1 || separator == "\n" || separator == "\r" || separator == "\"") {
    throw error("fieldsTerminatedBy must be one character, not " + in_quotes(separator));
  }
  description.format.delimiter = separator.front();
  // The default is written escaped because it goes through unescaped like a value from the file.
  // The line end is only checked, not handed on in the format.
  const std::string line_end = unescaped(attribute(core, "linesTerminatedBy").value_or("\\n"));
  if (line_end != "\n" && line_end != "\r\n" && line_end != "\r") {
    throw error("linesTerminatedBy must be \\n, \\r\\n or \\r, not " + in_quotes(line_end));
  }
  const std::string quote = unescaped(attribute(core, "fieldsEnclosedBy").value_or("\""));
  if (quote.size() > 1 || quote == separator) throw error("fieldsEnclosedBy must be one character or none");
  // An empty attribute turns quoting off; it does not fall back to the default quote.
  description.format.quote = quote.empty() ? std::nullopt : std::optional<char>(quote.front());
  const std::string header_lines = attribute(core, "ignoreHeaderLines").value_or("0");
  const std::optional<std::size_t> header_count = whole_number(header_lines);
  if (!header_count) throw error("ignoreHeaderLines is not a whole number: " + in_quotes(header_lines));
  description.format.header_lines = static_cast<int>(*header_count);

  const std::vector<const xmlNode*> ids = children(core, "id");
  if (ids.size() > 1) throw error("the <core> has more than one <id>");
  if (!ids.empty()) {
    // A missing index becomes an empty text, which whole_number rejects, so an <id> without an
    // index is refused while a <core> without an <id> is accepted.
    const std::string index = attribute(ids.front(), "index").value_or("");
    description.id_index = whole_number(index);
    if (!description.id_index) throw error("the <id>'s index is not a whole number: " + in_quotes(index));
  }
  for (const xmlNode* field : children(core, "field")) {
    const std::optional<std::string> term = attribute(field, "term");
    if (!term || term_name(*term).empty()) throw error("a <field> has no term");
    CoreField core_field{std::nullopt, term_name(*term), attribute(field, "default").value_or("")};
    // An index that is present but malformed is an error even when the field has a default.
    // Without an index the default must be present, though it may be empty, and the field becomes
    // a constant column.
    if (const std::optional<std::string> index = attribute(field, "index")) {
      core_field.index = whole_number(*index);
      if (!core_field.index)
        throw error("the index of the field " + in_quotes(*term) + " is not a whole number");
    } else if (!attribute(field, "default")) {
      throw error("the field " + in_quotes(*term) + " has neither an index nor a default");
    }
    description.fields.push_back(std::move(core_field));
  }
  return description;
}

}  // namespace

Records read_darwin_core_archive(const std::filesystem::path& path, const RecordLimits& limits) {
  const ArchiveErrors error(path.filename().string());
  int open_error = 0;
  // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening, so an archive whose
  // parts contradict each other fails here and not halfway through reading.
  const std::unique_ptr<zip_t, ZipCloser> archive(
      zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error));
  if (!archive) {
    zip_error_t why;
    zip_error_init_with_code(&why, open_error);
    // Copied into a string before zip_error_fini, which may free the text that zip_error_strerror
    // points to.
    const std::string message = zip_error_strerror(&why);
    zip_error_fini(&why);
    throw error("not a readable ZIP archive (" + message + ")");
  }
  const zip_int64_t meta_index = entry_index(archive.get(), "meta.xml");
  if (meta_index < 0) throw error("no meta.xml: a Darwin Core Archive names its core file there");
  // meta.xml is held to the limit of a single record, the core file below to the larger scope of a
  // whole file.
  const std::string meta =
      read_entry(archive.get(), meta_index, "meta.xml", limits.most_bytes_per_record, error);
  const CoreDescription core = core_description(meta, error);

  // Checked before the lookup, so a location that points elsewhere gets a message of its own and
  // not "not in the archive".
  if (!inside_archive(core.location)) {
    throw error("meta.xml",
                "the core file " + in_quotes(core.location) + " is not a path inside the archive");
  }
  const zip_int64_t core_index = entry_index(archive.get(), core.location);
  if (core_index < 0) {
    throw error("meta.xml", "the core file " + in_quotes(core.location) + " is not in the archive");
  }
  const std::string source = error.archive() + ", " + core.location;
  const std::string text =
      read_entry(archive.get(), core_index, core.location, limits.most_bytes_per_file, error);
  DelimitedTable table = read_delimited_table(text, source, core.format, limits);

  // The columns: the header line's names, then each term at its index.
  std::size_t column_count = table.header ? table.header->size() : 0;
  // Without a header line the first row sets the number of columns. With neither header nor rows
  // it stays 0, and the range check below lets every index pass.
  if (!table.header && !table.rows.empty()) column_count = table.rows.front().fields.size();
  std::vector<std::string> columns = table.header ? *table.header : std::vector<std::string>(column_count);
  // Tracked apart from the names, because a header line has already filled those. A term may
  // replace a header's name, but a second term for the same column is refused.
  std::vector<bool> named_by_term(column_count, false);
  for (const CoreField& field : core.fields) {
    if (!field.index) continue;
    // Indexes count from 0 and messages from 1: index 7 in a table of 5 columns is reported as
    // column 8.
    if (*field.index >= column_count && column_count > 0) {
      throw error("meta.xml", "the field " + in_quotes(field.name) + " is column " +
                                  std::to_string(*field.index + 1) + ", but " + core.location + " has " +
                                  std::to_string(column_count) + " columns");
    }
    if (*field.index >= column_count) continue;  // no rows at all
    if (named_by_term[*field.index]) {
      throw error("meta.xml",
                  "two fields name column " + std::to_string(*field.index + 1) + " of " + core.location);
    }
    named_by_term[*field.index] = true;
    columns[*field.index] = field.name;
  }
  // The id column is called "id" only if neither the header nor a term has named it. An id index
  // beyond the last column is passed over.
  if (core.id_index && *core.id_index < column_count && columns[*core.id_index].empty())
    columns[*core.id_index] = "id";
  // Must follow the terms and the id, which may still fill empty names, and precede the constant
  // columns, which have no place in the file.
  for (std::size_t i = 0; i < column_count; ++i) {
    if (columns[i].empty()) {
      throw error("meta.xml", "column " + std::to_string(i + 1) + " of " + core.location +
                                  " has neither a term nor a name in a header line");
    }
  }
  // Terms given by a default alone are columns of that value in every row.
  for (const CoreField& field : core.fields) {
    // Indexed fields were settled above. Name and value are appended in the same pass, so several
    // constants keep the same order in the columns and in each row.
    if (field.index) continue;
    columns.push_back(field.name);
    for (RecordRow& row : table.rows) row.fields.push_back(field.default_value);
  }
  // A header line number below 1 is raised to 1 before it is handed on.
  return Records(source, std::move(columns), std::move(table.rows), std::max(table.header_line, 1));
}

}  // namespace labrivo
