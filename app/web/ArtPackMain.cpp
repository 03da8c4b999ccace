// Build step of the browser build, run under Node: paints the images named on the command line
// (the art of the first view) into an art pack that goes into the page's packed data, so that
// the first frame reads them instead of painting them on the page's only thread. An unknown
// name fails the build: it would pack a placeholder.
#include <iostream>
#include <string>
#include <vector>

#include "art/Pack.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: sillage-web-art-pack FILE NAME...\n";
    return 2;
  }
  std::vector<std::string> names(argv + 2, argv + argc);
  for (const std::string& name : names)
    if (!art::Known(name)) {
      std::cerr << "sillage-web-art-pack: no generated image is called '" << name << "'\n";
      return 1;
    }
  std::string error;
  if (!art::WritePack(argv[1], names, error)) {
    std::cerr << "sillage-web-art-pack: " << error << "\n";
    return 1;
  }
  return 0;
}
