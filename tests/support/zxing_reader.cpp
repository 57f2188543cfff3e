/*
 * Runs ZXingReader on one image and turns its standard output, line by line, into pairs of type
 * and data. Output without a symbol line gives an empty list.
 */
#include "support/zxing_reader.hpp"

#include <sstream>

namespace zebrant::testing {

std::vector<DecodedSymbol> zxing_symbols(const std::string& image_path,
                                         const std::vector<std::string>& extra) {
  // One line per symbol: the file name, the format and the text in double quotes.
  std::vector<std::string> arguments{"ZXingReader", "-1"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(image_path);
  const CommandResult result = run_command(arguments);
  std::vector<DecodedSymbol> symbols;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(image_path + " ")) continue;
    const std::string rest = line.substr(image_path.size() + 1);
    const std::size_t quote = rest.find(" \"");
    if (quote == std::string::npos || !rest.ends_with("\"")) continue;
    // For EAN-13 "590" the blank is at 6 and the size is 12, so the text starts at 8 and is 12 - 6
    // - 3 = 3 long.
    symbols.push_back({rest.substr(0, quote), rest.substr(quote + 2, rest.size() - quote - 3)});
  }
  return symbols;
}

}  // namespace zebrant::testing
