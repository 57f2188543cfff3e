// Several workstations drawing from one letter code through one numbers
// database, at the same time: no label number may be on two sheets, and every
// sheet's numbers must be what the database recorded. Sheets are read with zbar.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::label_texts;
using testing::labels_on;
using testing::run_labrivo;
using testing::sheet_names_in;
using testing::sheet_paths_in;
using testing::TestDatabase;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

TEST(Workstations, FourFoldersPrintingAtOnceNeverShareANumber) {
  TestDatabase database;
  TempDir root;
  ASSERT_EQ(
      run_labrivo(root.path(), {"--init-database"}, {{"LABRIVO_DATABASE", database.conninfo()}}).exit_code,
      0);
  constexpr int kWorkstations = 4;
  for (int k = 0; k < kWorkstations; ++k) {
    fs::create_directory(root.path() / std::to_string(k));
    write_file((root.path() / std::to_string(k) / "conf.ini").string(), kSettings);
  }
  // All four start together and each makes three pages.
  const std::string script =
      "for k in 0 1 2 3; do (cd \"$k\" && LABRIVO_DATABASE=\"$1\" \"$0\" --pages 3 2>err.txt; echo $? "
      ">status.txt) & done; wait";
  ASSERT_EQ(run_command({"sh", "-c", "cd \"$2\" && " + script, LABRIVO_PATH, database.conninfo(),
                         root.path().string()})
                .exit_code,
            0);

  std::vector<std::string> sheets;
  std::multiset<std::string> database_sheets;
  for (int k = 0; k < kWorkstations; ++k) {
    const fs::path folder = root.path() / std::to_string(k);
    EXPECT_EQ(read_file((folder / "status.txt").string()), "0\n") << read_file((folder / "err.txt").string());
    const auto names = sheet_names_in(folder);
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& path : sheet_paths_in(folder)) sheets.push_back(path);
    // Each folder's conf.ini stores the number after its own last sheet.
    ASSERT_FALSE(names.empty());
    const int last = std::stoi(names.back().substr(10, 6));
    EXPECT_EQ(read_file((folder / "conf.ini").string()),
              "Herbarium\nTest\nXYZ\n" + label_texts("", last + 1, last + 1)[0]);
  }
  // 4 x 3 x 52 = 624 labels, all different, and together the numbers 1 to 624.
  const std::vector<std::string> labels = labels_on(sheets);
  EXPECT_EQ(labels.size(), 624u);
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 624u);
  EXPECT_EQ(labels, label_texts("XYZ", 1, 624));

  // The database holds exactly these sheets, each range saved, in the folder it went to.
  std::set<std::string> recorded;
  std::istringstream rows(
      database.query("SELECT folder || '/' || file_name || '|' || first_number || '|' || last_number || '|' "
                     "|| state || '|' || "
                     "kind FROM labrivo.ranges"));
  for (std::string row; std::getline(rows, row);) recorded.insert(row);
  std::set<std::string> expected;
  for (const std::string& path : sheets) {
    const std::string name = fs::path(path).filename().string();
    const int first = std::stoi(name.substr(3, 6));
    const int last = std::stoi(name.substr(10, 6));
    expected.insert(fs::canonical(fs::path(path).parent_path()).string() + "/" + name + "|" +
                    std::to_string(first) + "|" + std::to_string(last) + "|saved|issued");
  }
  EXPECT_EQ(recorded, expected);
  EXPECT_EQ(database.query("SELECT next_free FROM labrivo.next_numbers WHERE letter_code = 'XYZ'"), "625\n");
}

}  // namespace
}  // namespace labrivo
