#include "app/window/ruled_field.hpp"

namespace labrivo {

RuledField::RuledField(FieldRule rule, const QString& initial_text, QWidget* parent)
    : QLineEdit(initial_text, parent), rule_(rule) {
  setAlignment(Qt::AlignCenter);
  connect(this, &QLineEdit::textChanged, this, &RuledField::apply_rule);
}

void RuledField::apply_rule() {
  if (rewriting_) return;  // our own write back
  const QString typed = text();
  const std::string typed_text = typed.toStdString();
  const QString ruled = QString::fromStdString(rule_(typed_text));
  if (ruled != typed) {
    // Keep the cursor behind what the user just typed rather than at the end.
    const int cursor = cursor_after(rule_, typed_text, cursorPosition());
    rewriting_ = true;
    setText(ruled);
    setCursorPosition(cursor);
    rewriting_ = false;
  }
  emit written(ruled);
}

}  // namespace labrivo
