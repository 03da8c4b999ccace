// The peer for headless start-up: a trivial program linked with what headless sillage loads at
// start besides the C++ runtime (SQLite) and no window, sound, GL or HTTP library.
#include <sqlite3.h>

#include <iostream>

int main() {
  std::cout << "libraries " << sqlite3_libversion() << "\n";
  return 0;
}
