#pragma once
// PNG previews for a person to look at: written only when SILLAGE_WRITE_PREVIEWS names a folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace interface_render_test {

// The preview folder, or empty when previews are not asked for.
std::filesystem::path PreviewFolder();
// Writes rows of RGBA pixels (top row first) as `name`.png in the preview folder, if any.
void WritePreview(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace interface_render_test
