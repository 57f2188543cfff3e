// The window's choice of layout: the built-in layouts, the folder's
// "labrivo-layout.ini" when there is one, layout files used lately, and
// "Other file…", which asks for a layout file and adds it to the list.
#pragma once

#include <QComboBox>

#include "app/label_layout.hpp"

namespace labrivo {

class LayoutChoice : public QComboBox {
  Q_OBJECT

 public:
  explicit LayoutChoice(QWidget* parent = nullptr);

  // The chosen layout, read now (a file may have changed). Throws LayoutError
  // or IniError for a file that cannot be used.
  LabelLayout chosen() const;

  // Adds a layout file to the list (and to those used lately) and chooses it.
  void choose_file(const QString& path);

 signals:
  // Another layout was chosen.
  void layout_changed();

 private:
  void ask_for_file();
  int last_choice_ = 0;
};

}  // namespace labrivo
