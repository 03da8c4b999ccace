// The peer for headless start-up: a trivial program linked with what headless sillage needs
// besides the C++ runtime (SQLite, cpp-httplib with its TLS and compression libraries) and no
// window, sound or GL library.
#include <sqlite3.h>

#include <httplib.h>
#include <iostream>

int main() {
  httplib::Client client("http://127.0.0.1:9");  // made, never used: it links the library
  std::cout << "libraries " << sqlite3_libversion() << " " << client.is_valid() << "\n";
  return 0;
}
