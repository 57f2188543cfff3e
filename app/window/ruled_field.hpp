// A single-line entry field whose text always passes its field rule: after
// every write, from typing, pasting or the program, the rule rewrites the text
// once. The rule's own write back does not trigger it again.
#pragma once

#include <QLineEdit>

#include "app/field_rules.hpp"

namespace labrivo {

class RuledField : public QLineEdit {
  Q_OBJECT

 public:
  // The initial text is shown as it is: the rule applies from the first write on.
  RuledField(FieldRule rule, const QString& initial_text, QWidget* parent = nullptr);

 signals:
  // After a write and its rule, with the text the field now shows.
  void written(const QString& text);

 private:
  void apply_rule();

  FieldRule rule_;
  bool rewriting_ = false;
};

}  // namespace labrivo
