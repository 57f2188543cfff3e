/*
 * Fills a combo box with layouts and turns the current item into a LabelLayout each time chosen()
 * is called. An item without data is a built-in found by its text, an item with data is a file
 * read through that path, and the last item opens the file dialog. The user's picks arrive through
 * activated, which setCurrentIndex does not raise, so choose_file emits layout_changed itself.
 * last_choice_ keeps the index to return to when the dialog is cancelled.
 */
#include "app/window/layout_choice.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>

namespace labrivo {

namespace {

constexpr const char* kRecentKey = "recentLayoutFiles";
constexpr int kMostRecent = 5;
const QString kOtherFile = QStringLiteral("Other file…");

QStringList recent_files() {
  return QSettings(QStringLiteral("Labrivo"), QStringLiteral("Labrivo")).value(kRecentKey).toStringList();
}

}  // namespace

LayoutChoice::LayoutChoice(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("layout"));
  // Built-ins by name; files with their path as the item's data.
  for (const std::string& name : built_in_layout_names()) addItem(QString::fromStdString(name));
  if (std::filesystem::exists(kLayoutFileName)) {
    const QString folder_file = QString::fromLatin1(kLayoutFileName);
    addItem(folder_file, folder_file);
    setCurrentIndex(count() - 1);  // a folder's layout is the one its runs use
  }
  // A path already listed is not added twice. One whose file is gone is only left out here and
  // stays in the settings.
  for (const QString& path : recent_files())
    if (findData(path) < 0 && QFileInfo::exists(path)) addItem(QFileInfo(path).fileName(), path);
  // Stays the last item: choose_file counts back from the end to insert before it.
  addItem(kOtherFile);
  last_choice_ = currentIndex();
  connect(this, &QComboBox::activated, this, [this](int index) {
    // A layout file could bear the same name, so the item must also carry no data.
    if (itemText(index) == kOtherFile && !itemData(index).isValid()) {
      ask_for_file();
      return;
    }
    last_choice_ = index;
    emit layout_changed();
  });
}

void LayoutChoice::ask_for_file() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Layout file"), QString(),
                                                    QStringLiteral("Layouts (*.ini);;All files (*)"));
  if (path.isEmpty()) {
    setCurrentIndex(last_choice_);
    return;
  }
  choose_file(path);
}

void LayoutChoice::choose_file(const QString& path) {
  int index = findData(path);
  if (index < 0) {
    // With 4 items the file goes in at index 3, ahead of the "Other file…" item; the count is then
    // 5, and 5 - 2 gives index 3 again.
    insertItem(count() - 1, QFileInfo(path).fileName(), path);
    index = count() - 2;
  }
  QSettings settings(QStringLiteral("Labrivo"), QStringLiteral("Labrivo"));
  QStringList recent = settings.value(kRecentKey).toStringList();
  // Removing the path first moves a known file to the front instead of storing it twice.
  recent.removeAll(path);
  recent.prepend(path);
  settings.setValue(kRecentKey, recent.mid(0, kMostRecent));
  setCurrentIndex(index);
  last_choice_ = index;
  emit layout_changed();
}

LabelLayout LayoutChoice::chosen() const {
  const QVariant path = currentData();
  if (path.isValid()) return choose_layout(path.toString().toStdString(), ".");
  return *built_in_layout(currentText().toStdString());
}

}  // namespace labrivo
