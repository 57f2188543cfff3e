#include "app/whole_number.hpp"

#include <QChar>
#include <QList>
#include <QString>
#include <stdexcept>
#include <string>

namespace labrivo {

long long read_whole_number(std::string_view text, std::string_view what, long long ceiling) {
  const auto refuse = [&] {
    return std::invalid_argument(std::string(what) + " \"" + std::string(text) + "\" is not a whole number.");
  };
  // Code points, so that digits outside the Basic Multilingual Plane count too.
  const QList<uint> characters =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toUcs4();
  if (characters.isEmpty()) throw refuse();
  long long value = 0;
  for (const uint character : characters) {
    // Only decimal digits: QChar::digitValue alone would also accept "²".
    if (QChar::category(character) != QChar::Number_DecimalDigit) throw refuse();
    const int digit = QChar::digitValue(character);
    if (digit < 0) throw refuse();
    value = value > (ceiling - digit) / 10 ? ceiling : value * 10 + digit;
  }
  return value;
}

}  // namespace labrivo
