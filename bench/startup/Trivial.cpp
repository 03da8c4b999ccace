// The peer for `sillage --version`: a C++ program that prints a line and exits, linked with the
// same C++ runtime and nothing else.
#include <iostream>

int main() {
  std::cout << "trivial 0.1.0\n";
  return 0;
}
