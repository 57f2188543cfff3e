// The window in database mode, offscreen: it names where its numbers come
// from and takes the next free number from the shared database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "../database/test_database.hpp"
#include "app/settings.hpp"
#include "app/window/labrivo_window.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::kSettings;
using testing::run_labrivo;
using testing::TestDatabase;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

template <typename Widget>
Widget* child(const Labrivo& window, const char* name) {
  return window.findChild<Widget*>(QString::fromLatin1(name));
}

QString text_of(const Labrivo& window, const char* name) { return child<QLabel>(window, name)->text(); }

TEST(WindowWithDatabase, ShowsTheDatabaseAndTakesItsNextFreeNumber) {
  TestDatabase database;
  TempDir other_workstation, folder;
  const std::map<std::string, std::string> in_database = {{"LABRIVO_DATABASE", database.conninfo()}};
  ASSERT_EQ(run_labrivo(folder.path(), {"--init-database"}, in_database).exit_code, 0);
  // Another workstation has issued the first page's numbers.
  write_file(other_workstation.file("conf.ini"), kSettings);
  ASSERT_EQ(run_labrivo(other_workstation.path(), {"--pages", "1", "--no-verify"}, in_database).exit_code, 0);

  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("labrivo-numbers.ini"), "database = " + database.conninfo() + "\n");
  ScopedWorkingDirectory in_folder(folder.path());
  Labrivo window(initial_settings(getDefaults()));
  window.set_verify_labels(false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.take_numbers_source();
  const QString source =
      QString::fromStdString("Numbers from database " + database.name() + " on this computer");
  EXPECT_EQ(text_of(window, "numbersSource"), source);
  EXPECT_EQ(child<QLineEdit>(window, "code")->text(), QStringLiteral("000053"));
  EXPECT_EQ(text_of(window, "message"), QString());
  if (const char* shot = std::getenv("LABRIVO_WINDOW_SHOT")) {
    QTest::qWait(100);  // the layout takes the new texts
    window.grab().save(QString::fromLocal8Bit(shot));
  }

  QTest::mouseClick(child<QPushButton>(window, "generate"), Qt::LeftButton);
  EXPECT_TRUE(fs::exists(folder.file("XYZ000053-000104 barcodes.png")))
      << text_of(window, "message").toStdString();
  EXPECT_EQ(child<QLineEdit>(window, "code")->text(), QStringLiteral("000105"));
  EXPECT_EQ(database.query("SELECT count(*) FROM labrivo.ranges WHERE state = 'saved'"), "2\n");

  // Without the database's file the folder is the source again.
  fs::remove(folder.file("labrivo-numbers.ini"));
  window.take_numbers_source();
  EXPECT_EQ(text_of(window, "numbersSource"), QStringLiteral("Numbers from this folder"));
}

// The window cannot show a database that refuses it: it says why in the message line.
TEST(WindowWithDatabase, NamesADatabaseItCannotUse) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("labrivo-numbers.ini"),
             "database = host=" + testing::server_folder() + " dbname=no_such_herbarium user=postgres\n");
  ScopedWorkingDirectory in_folder(folder.path());
  Labrivo window(initial_settings(getDefaults()));
  window.take_numbers_source();
  EXPECT_EQ(text_of(window, "numbersSource"),
            QStringLiteral("Numbers from database no_such_herbarium on this computer"));
  EXPECT_TRUE(text_of(window, "message")
                  .startsWith(QStringLiteral("Cannot use the numbers database no_such_herbarium on this "
                                             "computer: there is no such database")))
      << text_of(window, "message").toStdString();
  EXPECT_EQ(child<QLineEdit>(window, "code")->text(), QStringLiteral("000001"));
}

// A numbers file that names no database: the window does not claim the folder
// as the source, and a run there is refused.
TEST(WindowWithDatabase, ANumbersFileThatNamesNoDatabaseIsNoSourceAtAll) {
  TempDir folder;
  write_file(folder.file("conf.ini"), kSettings);
  write_file(folder.file("labrivo-numbers.ini"), "database =\n");
  ScopedWorkingDirectory in_folder(folder.path());
  Labrivo window(initial_settings(getDefaults()));
  window.take_numbers_source();
  EXPECT_EQ(text_of(window, "numbersSource"),
            QStringLiteral("No numbers: labrivo-numbers.ini cannot be used"));
  EXPECT_TRUE(text_of(window, "message").startsWith(QStringLiteral("labrivo-numbers.ini names no database")))
      << text_of(window, "message").toStdString();
  QTest::mouseClick(child<QPushButton>(window, "generate"), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(folder.file("XYZ000001-000052 barcodes.png")));
  EXPECT_TRUE(text_of(window, "message").contains(QStringLiteral("names no database")))
      << text_of(window, "message").toStdString();
}

}  // namespace
}  // namespace labrivo

int main(int argc, char** argv) {
  // Listing the tests (at build time) needs the window system too: offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
