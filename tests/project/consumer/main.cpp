// A program of another project: makes one Code 128 barcode as SVG.
#include <zebrant/zebrant.hpp>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto symbol = zebrant::get("code128", argv[1], std::make_shared<zebrant::SVGWriter>());
  std::cout << symbol->save(argv[2]) << '\n';
}
