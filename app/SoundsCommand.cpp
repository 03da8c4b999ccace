/*
 * Renders the game's sounds with the synth and saves each as a WAV file. RunSounds checks its
 * single argument and makes the folder; then, for each sound, Wav builds the whole file in memory,
 * which goes to a temporary file and is renamed into place. The first failure ends the run and
 * leaves the files already finished.
 */
#include "app/SoundsCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/audio/Synth.h"

namespace sillage {

namespace {

constexpr int kRate = 44100;

// WAV numbers are little-endian, so the low byte goes first whatever the host's order: 44100
// (0xAC44) through Put32 gives 44 AC 00 00.
void Put16(std::string& b, std::uint16_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v & 0xffff));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A PCM WAV file of the samples: RIFF header, "fmt " chunk, "data" chunk.
std::string Wav(const std::vector<float>& samples) {
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string b = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36.
  Put32(b, 36 + bytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b += "data";
  Put32(b, bytes);
  for (float s : samples) {
    // Without the clamp a sample of 1.5 would scale to about 49150, beyond 16 bits.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    Put16(b, static_cast<std::uint16_t>(v));
  }
  return b;
}

}  // namespace

int RunSounds(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << "usage: sillage sounds DIR   (writes every sound of the game as DIR/NAME.wav)\n";
    return 1;
  }
  const std::filesystem::path dir = args[0];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "sillage: cannot make the folder " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  for (engine::Sound sound : engine::kAllSounds) {
    const float seconds = sound == engine::Sound::Pour ? 4.5f : 0.0f;
    const std::filesystem::path file = dir / (std::string(engine::SoundName(sound)) + ".wav");
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
      // The enclosing block closes the stream before the rename.
      std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
      f << Wav(engine::synth::Render(sound, kRate, seconds));
      if (!f.flush()) {
        err << "sillage: cannot write " << temporary.string() << "\n";
        return 1;
      }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
      err << "sillage: cannot write " << file.string() << ": " << ec.message() << "\n";
      // This reuses ec, so the message above has to be printed first.
      std::filesystem::remove(temporary, ec);
      return 1;
    }
    out << file.string() << "\n";
  }
  return 0;
}

}  // namespace sillage
