#pragma once
// A GL program compiled from GLSL ES 3.00 bodies. The version line is added here: `#version 300
// es` on OpenGL ES (and WebGL2), `#version 330 core` on a desktop core context, which accepts
// the same bodies once the precision lines are left to the ES header.

#include <string>
#include <string_view>
#include <unordered_map>

#include "render/Gl.h"

namespace render {

enum class GlFlavor { Es3, Core33 };

// The flavour of the current context (from GL_VERSION).
GlFlavor CurrentGlFlavor();

class Shader {
 public:
  // Throws std::runtime_error with the compiler's log when a stage fails.
  Shader(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void Use() const { glUseProgram(program_); }
  // -1 for a uniform the program does not use (GL ignores sets to -1).
  GLint Uniform(const char* name);

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// The first GL error since the last call, as text ("" when none); clears the error flags.
std::string TakeGlError();

}  // namespace render
