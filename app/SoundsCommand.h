#pragma once
// `sillage sounds DIR`: writes every sound of the game as a WAV file into DIR (created when
// missing), to listen to them without playing: NAME.wav for each sound name of the trace, 16-bit
// mono at 44.1 kHz, the pour at the 4.5 s a flavour pours.

#include <ostream>
#include <string>
#include <vector>

namespace sillage {

// `args` are the words after "sounds". Exit codes: 0 written; 1 a usage error or a file that
// could not be written (the message names it).
int RunSounds(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sillage
