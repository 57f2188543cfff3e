// Faults of a run in database mode, where each page's numbers are reserved
// before the page is drawn. What fails the same way every time (a layout too
// large to render, a folder or ledger that cannot be written, a file the run
// would replace) is refused before a number is taken. A page that fails
// after its reservation (a full disk) names the numbers it leaves reserved
// and the reprint that prints them, and that reprint works. A run's PDF and
// ZPL files, when another workstation takes numbers between its pages, are
// one file per stretch of consecutive numbers, each named for exactly the
// labels it holds (read back with poppler).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "../fake_form.hpp"
#include "../sheet_cells.hpp"
#include "app/sheet_run.hpp"
#include "support/small_disk.hpp"
#include "support/tools.hpp"
#include "test_database.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::label_texts;
using testing::labels_on;
using testing::TestDatabase;
using zebrant::testing::CommandResult;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::SmallDisk;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

constexpr uid_t kNobody = 65534;

// Runs labrivo in `folder` with LABRIVO_DATABASE set to `conninfo` (none:
// folder mode), as the user nobody when `as_nobody`.
CommandResult labrivo(const fs::path& folder, const std::vector<std::string>& arguments,
                      const std::string& conninfo, bool as_nobody = false) {
  std::vector<std::string> command;
  if (as_nobody) {
    command = {"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
               "--clear-groups"};
  }
  command.insert(command.end(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string(), "env"});
  command.push_back(conninfo.empty() ? "-u" : "LABRIVO_DATABASE=" + conninfo);
  if (conninfo.empty()) command.push_back("LABRIVO_DATABASE");
  command.push_back(LABRIVO_PATH);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_command(command);
}

std::string ranges_in(const TestDatabase& database) {
  return database.query(
      "SELECT coalesce(string_agg(first_number || '-' || last_number || ' ' || state, ',' ORDER BY "
      "first_number), '') FROM labrivo.ranges");
}

// A fault set up in a folder that holds conf.ini, and the refusal it must give.
struct SameEveryTime {
  std::string name;
  std::function<void(const TempDir&)> make;
  std::vector<std::string> arguments;
  std::string message;
  bool as_nobody = false;  // the folder is read-only for the user who runs
};

void PrintTo(const SameEveryTime& fault, std::ostream* out) { *out << fault.name; }

std::vector<SameEveryTime> faults() {
  return {
      // 2000 mm x 600 / 25.4 = 47244 pixels each way: 2.2 GB, past the 1 GiB an image may have.
      {"LayoutTooLargeToRender",
       [](const TempDir& folder) {
         write_file(folder.file("big.ini"),
                    "paper = 2000x2000\ncolumns = 40\nrows = 40\nlabel_width_mm = 50\nlabel_height_mm = 50\n"
                    "pitch_x_mm = 50\npitch_y_mm = 50\nsymbology = code128\ndpi = 600\n");
       },
       {"--layout", "big.ini"},
       "big.ini, line 1, key paper: a page of 2000 x 2000 mm is 47244 x 47244 pixels at 600 dpi, too large "
       "to render; choose a smaller paper or lower the dpi; nothing was made."},
      {"LedgerIsAFolder",
       [](const TempDir& folder) { fs::create_directory(folder.file("labels-issued.csv")); },
       {},
       "Cannot write the ledger './labels-issued.csv': it is a folder. Every page is recorded there before "
       "it "
       "is saved; nothing was made."},
      {"LedgerIsALinkThatLeadsNowhere",
       [](const TempDir& folder) {
         fs::create_symlink("/nonexistent-share/labels-issued.csv", folder.file("labels-issued.csv"));
       },
       {},
       "Cannot write the ledger './labels-issued.csv': it is a link to "
       "'/nonexistent-share/labels-issued.csv', "
       "which does not exist. Every page is recorded there before it is saved; nothing was made."},
      // The lock file is there (writable), so only the folder's own rights stop the run.
      {"ReadOnlyFolder",
       [](const TempDir& folder) {
         write_file(folder.file("labrivo.lock"), "");
         fs::permissions(folder.file("labrivo.lock"), static_cast<fs::perms>(0666));
         fs::permissions(folder.path(), static_cast<fs::perms>(0555));
       },
       {},
       "Cannot make a file in the folder '.': Permission denied. A run saves its sheets there; nothing was "
       "made.",
       true},
      // The PDF of the numbers the run would take, left by a run whose sheets were moved away.
      {"ItsPdfIsThere",
       [](const TempDir& folder) {
         write_file(folder.file("XYZ000001-000104 barcodes.pdf"), "%PDF-1.5 earlier");
       },
       {"--pdf"},
       "The file './XYZ000001-000104 barcodes.pdf' is already in the folder, and a run never replaces a "
       "sheet, "
       "PDF or ZPL file: its numbers were issued before. Move it away and try again; nothing was made."},
      {"ItsZplIsThere",
       [](const TempDir& folder) { write_file(folder.file("XYZ000001-000104 labels.zpl"), "^XA^XZ\n"); },
       {"--layout", "roll-50x25"},
       "The file './XYZ000001-000104 labels.zpl' is already in the folder, and a run never replaces a sheet, "
       "PDF or ZPL file: its numbers were issued before. Move it away and try again; nothing was made."},
  };
}

class FaultBeforeReservation : public ::testing::TestWithParam<SameEveryTime> {};

// Each fault is tried three times in database mode, then once in folder mode:
// every try is refused the same way, and no number is taken or recorded.
TEST_P(FaultBeforeReservation, IsRefusedBeforeAnyNumberIsTaken) {
  const SameEveryTime& fault = GetParam();
  // Only root can run as another user; anyone else finds the folder read-only itself.
  const bool as_nobody = fault.as_nobody && ::geteuid() == 0;
  TestDatabase database;
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ASSERT_EQ(labrivo(folder.path(), {"--init-database"}, database.conninfo()).exit_code, 0);
  fault.make(folder);
  const std::set<std::string> files = file_names_in(folder.path());
  std::vector<std::string> arguments = {"--pages", "2", "--no-verify"};
  arguments.insert(arguments.end(), fault.arguments.begin(), fault.arguments.end());

  for (int attempt = 0; attempt < 3; ++attempt) {
    const CommandResult run = labrivo(folder.path(), arguments, database.conninfo(), as_nobody);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "labrivo: " + fault.message + "\n");
  }
  EXPECT_EQ(ranges_in(database), "\n");
  const CommandResult in_folder_mode = labrivo(folder.path(), arguments, "", as_nobody);
  EXPECT_EQ(in_folder_mode.exit_code, 1);
  EXPECT_EQ(in_folder_mode.err, "labrivo: " + fault.message + "\n");

  EXPECT_EQ(file_names_in(folder.path()), files);
  EXPECT_EQ(read_file(folder.file("conf.ini")), kSettings);
  fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(SameEveryTime, FaultBeforeReservation, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<SameEveryTime>& info) { return info.param.name; });

// A folder that printed XYZ000001-000052 on its own joins a new database with
// "conf.ini" reset and no ledger: the run takes no number and replaces no sheet.
TEST(FaultBeforeReservation, ASheetOfTheNumbersInTheFolderIsNeverReplaced) {
  TestDatabase database;
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ASSERT_EQ(labrivo(folder.path(), {"--pages", "1", "--no-verify"}, "").exit_code, 0);
  fs::remove(folder.file("labels-issued.csv"));
  write_file(folder.file("conf.ini"), kSettings);
  const std::string sheet = read_file(folder.file("XYZ000001-000052 barcodes.png"));
  ASSERT_EQ(labrivo(folder.path(), {"--init-database"}, database.conninfo()).exit_code, 0);

  const CommandResult run = labrivo(folder.path(), {"--pages", "1", "--no-verify"}, database.conninfo());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("'./XYZ000001-000052 barcodes.png'"), std::string::npos) << run.err;
  EXPECT_EQ(ranges_in(database), "\n");
  EXPECT_EQ(read_file(folder.file("XYZ000001-000052 barcodes.png")), sheet);
}

// The arguments of the reprint that a message names ("print them with labrivo ARGS (or").
std::vector<std::string> reprint_named_in(const std::string& message) {
  std::smatch found;
  std::vector<std::string> arguments;
  if (!std::regex_search(message, found, std::regex("print them with labrivo ([^(]*) \\(or")))
    return arguments;
  std::istringstream words(found[1].str());
  for (std::string word; words >> word;) arguments.push_back(word);
  return arguments;
}

TEST(PageFailedAfterReservation, NamesTheNumbersLeftReservedAndAReprintThatPrintsThem) {
  TestDatabase database;
  TempDir folder;
  const fs::path work = folder.path() / "disk";
  fs::create_directory(work);
  SmallDisk disk(work, "64k");  // the scratch files and the ledger fit, a sheet of about 120 kB does not
  if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here (needs root)";
  write_file((work / "conf.ini").string(), kSettings);
  ASSERT_EQ(labrivo(work, {"--init-database"}, database.conninfo()).exit_code, 0);

  const CommandResult failed = labrivo(work, {"--pages", "2"}, database.conninfo());
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("No space left on device. The numbers XYZ000001 to XYZ000052 are now reserved in "
                            "the numbers database " +
                            database.name()),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(ranges_in(database), "1-52 reserved\n");
  const std::vector<std::string> reprint = reprint_named_in(failed.err);
  EXPECT_EQ(reprint, (std::vector<std::string>{"--reprint", "000001-000052", "--code", "XYZ"})) << failed.err;

  // Once the disk has room, the reprint the message names prints exactly them.
  disk.grow();
  const CommandResult printed = labrivo(work, reprint, database.conninfo());
  ASSERT_EQ(printed.exit_code, 0) << printed.err;
  EXPECT_EQ(labels_on({(work / "XYZ000001-000052 reprint barcodes.png").string()}),
            label_texts("XYZ", 1, 52));
  const CommandResult numbers = labrivo(work, {"--numbers"}, database.conninfo());
  EXPECT_NE(numbers.out.find("Reserved, not printed: none"), std::string::npos) << numbers.out;
}

// A run stopped while its second page is drawn (the window closed, Ctrl+C):
// that page's range stays reserved, and the run says which numbers those are
// and how to print them.
TEST(PageStoppedAfterReservation, SaysWhichNumbersItLeavesReservedAndTheReprintThatPrintsThem) {
  TestDatabase database;
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("labrivo-numbers.ini"), "database = " + database.conninfo() + "\n");
  ASSERT_EQ(labrivo(folder.path(), {"--init-database"}, "").exit_code, 0);
  testing::FakeForm form;
  form.letters = "XYZ";
  form.pages = "2";
  form.verify = false;
  // A page is 52 label events and one at its end: stopped at the second page's 26th label.
  form.on_events = [](testing::FakeForm& f) { f.stop = f.events_processed == 53 + 26; };
  SheetRun run(form, folder.path());
  EXPECT_FALSE(run.generate());
  EXPECT_EQ(form.notices,
            std::vector<std::string>{
                "The run was stopped. The numbers XYZ000053 to XYZ000104 are now reserved in the "
                "numbers database " +
                database.name() +
                " on this computer and are never issued again; print them with labrivo --reprint "
                "000053-000104 --code XYZ (or the window's Reprint button)."});
  EXPECT_EQ(ranges_in(database), "1-52 saved,53-104 reserved\n");
  EXPECT_EQ(form.number_text, "000053");

  const CommandResult printed = labrivo(folder.path(), reprint_named_in(form.notices.back()), "");
  ASSERT_EQ(printed.exit_code, 0) << printed.err;
  EXPECT_EQ(labels_on({folder.file("XYZ000053-000104 reprint barcodes.png")}), label_texts("XYZ", 53, 104));
  const CommandResult numbers = labrivo(folder.path(), {"--numbers"}, "");
  EXPECT_NE(numbers.out.find("Reserved, not printed: none"), std::string::npos) << numbers.out;
}

// Another workstation takes XYZ000053-000104 while this run's first page is
// reserved (a trigger stands in for it, so that it happens every time).
void another_workstation_takes_53_to_104(const TestDatabase& database) {
  database.query(
      "CREATE FUNCTION other_workstation() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF NEW.first_number = 1 AND NEW.kind = 'issued' THEN "
      "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host, "
      "folder, file_name) VALUES (NEW.letter_code, 53, 104, 'issued', 'saved', 'anna', 'other-pc', "
      "'/elsewhere', 'XYZ000053-000104 barcodes.png'); END IF; RETURN NULL; END $$; "
      "CREATE TRIGGER other_workstation AFTER INSERT ON labrivo.ranges FOR EACH ROW "
      "EXECUTE FUNCTION other_workstation()");
}

// Every "XYZnnnnnn" text in the PDF, as poppler reads it.
std::set<std::string> label_texts_in_pdf(const std::string& pdf) {
  const CommandResult text = run_command({"pdftotext", "-layout", pdf, "-"});
  EXPECT_EQ(text.exit_code, 0) << text.err;
  std::set<std::string> found;
  const std::regex label("XYZ[0-9]{6}");
  for (auto it = std::sregex_iterator(text.out.begin(), text.out.end(), label); it != std::sregex_iterator();
       ++it)
    found.insert(it->str());
  return found;
}

std::set<std::string> texts(int first, int last) {
  const auto all = label_texts("XYZ", first, last);
  return {all.begin(), all.end()};
}

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RunFilesBetweenOtherWorkstationsNumbers, NameOnlyTheNumbersTheyHold) {
  TestDatabase database;
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  ASSERT_EQ(labrivo(folder.path(), {"--init-database"}, database.conninfo()).exit_code, 0);
  another_workstation_takes_53_to_104(database);

  const CommandResult run =
      labrivo(folder.path(), {"--pages", "3", "--pdf", "--no-verify"}, database.conninfo());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("labrivo: saved XYZ000001-000052 barcodes.pdf\n"
                         "labrivo: saved XYZ000105-000208 barcodes.pdf\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(label_texts_in_pdf(folder.file("XYZ000001-000052 barcodes.pdf")), texts(1, 52));
  EXPECT_EQ(label_texts_in_pdf(folder.file("XYZ000105-000208 barcodes.pdf")), texts(105, 208));
  EXPECT_FALSE(fs::exists(folder.file("XYZ000001-000208 barcodes.pdf")));

  // A roll's ZPL likewise, one label a number.
  TestDatabase roll_database;
  TempDir roll;
  write_file(roll.file("conf.ini"), kSettings);
  ASSERT_EQ(labrivo(roll.path(), {"--init-database"}, roll_database.conninfo()).exit_code, 0);
  another_workstation_takes_53_to_104(roll_database);
  const CommandResult printed = labrivo(
      roll.path(), {"--pages", "3", "--layout", "roll-50x25", "--no-verify"}, roll_database.conninfo());
  ASSERT_EQ(printed.exit_code, 0) << printed.err;
  std::set<std::string> zpl_files;
  for (const std::string& name : file_names_in(roll.path()))
    if (name.ends_with(".zpl")) zpl_files.insert(name);
  EXPECT_EQ(zpl_files, (std::set<std::string>{"XYZ000001-000052 labels.zpl", "XYZ000105-000208 labels.zpl"}));
  EXPECT_EQ(occurrences(read_file(roll.file("XYZ000001-000052 labels.zpl")), "^XA"), 52);
  EXPECT_EQ(occurrences(read_file(roll.file("XYZ000105-000208 labels.zpl")), "^XA"), 104);
}

}  // namespace
}  // namespace labrivo
