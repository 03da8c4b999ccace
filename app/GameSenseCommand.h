#pragma once
// `sillage gamesense [--config PATH]`: tries the desktop haptics of a SteelSeries mouse. Reads the
// GameSense server's address from its coreProps.json (by default where the game looks for it),
// registers the LIGHT, MEDIUM and HEAVY events and sends one event of each, spaced past the
// bridge's 20 ms guard, printing every request and the server's answer.

#include <ostream>
#include <string>
#include <vector>

namespace sillage {

// `args` are the words after "gamesense". Exit codes: 0 every request was answered with a 2xx
// status; 1 a usage error or no usable server address (message on `err` naming the file);
// 2 the server did not answer every request in time.
int RunGameSense(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sillage
