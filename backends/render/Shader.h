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

// Construction only hands the sources to GL and asks for the link; whether it worked is asked
// by Check() (or the first Use or Uniform). Asking waits until the driver has done the work, a
// round trip to the GPU process in a browser, so a renderer makes all its programs first and
// checks them afterwards: one wait instead of three a program, and the compiles run while the
// caller does other work.
class Shader {
 public:
  Shader(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Throws std::runtime_error with the compiler's or linker's log when a stage failed (again at
  // each later call); returns at once after a success.
  void Check();
  void Use() {
    if (!ready_) Check();
    glUseProgram(program_);
  }
  // -1 for a uniform the program does not use (GL ignores sets to -1).
  GLint Uniform(const char* name);

 private:
  std::string name_;
  GLuint program_ = 0, vertex_ = 0, fragment_ = 0;
  bool pending_ = true, ready_ = false;
  std::string failure_;
  std::unordered_map<std::string, GLint> uniforms_;
};

// The first GL error since the last call, as text ("" when none); clears the error flags.
std::string TakeGlError();

}  // namespace render
