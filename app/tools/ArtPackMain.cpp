// Build step: paints every generated image and writes them to the pack given as the argument,
// which `sillage-window` reads at start-up instead of painting.
#include <iostream>

#include "art/Pack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sillage-art-pack FILE\n";
    return 2;
  }
  std::string error;
  if (!art::WritePack(argv[1], art::KnownNames(), error)) {
    std::cerr << "sillage-art-pack: " << error << "\n";
    return 1;
  }
  return 0;
}
