/*
 * Builds GL programs in two phases, so that the driver can work while the caller goes on. The
 * constructor issues compile and link without asking for results; the first Check, reached
 * directly or through Use or Uniform, collects them once and leaves the object either ready or
 * holding its failure text. The context must be current throughout, the destructor included.
 */
#include "render/Shader.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace render {

GlFlavor CurrentGlFlavor() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::strstr(version, "OpenGL ES") ? GlFlavor::Es3 : GlFlavor::Core33;
}

namespace {

// GLSL wants the version line before anything else, hence a prefix. ES fragment shaders have no
// default float precision, so they would not compile without the second line.
std::string Header(bool fragment) {
  if (CurrentGlFlavor() == GlFlavor::Es3)
    return fragment ? "#version 300 es\nprecision highp float;\n" : "#version 300 es\n";
  return "#version 330 core\n";
}

GLuint Compile(GLenum stage, std::string_view body) {
  const std::string source = Header(stage == GL_FRAGMENT_SHADER) + std::string(body);
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The compile log of a stage that failed, "" when it compiled.
std::string CompileFailure(GLuint shader) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return "";
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  return log[0] ? log : "no log";
}

}  // namespace

Shader::Shader(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody)
    : name_(name) {
  vertex_ = Compile(GL_VERTEX_SHADER, vertexBody);
  fragment_ = Compile(GL_FRAGMENT_SHADER, fragmentBody);
  program_ = glCreateProgram();
  glAttachShader(program_, vertex_);
  glAttachShader(program_, fragment_);
  glLinkProgram(program_);
}

void Shader::Check() {
  if (pending_) {
    // Cleared first, so the results are collected once; later calls go straight to the stored
    // failure and throw it again.
    pending_ = false;
    // The link status alone on success (one wait); the stages' own logs only after a failure.
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
      // A stage that failed to compile also fails the link, so the stages are asked first: their
      // logs name the real cause.
      if (std::string log = CompileFailure(vertex_); !log.empty()) {
        failure_ = "shader " + name_ + " (vertex) does not compile: " + log;
      } else if (log = CompileFailure(fragment_); !log.empty()) {
        failure_ = "shader " + name_ + " (fragment) does not compile: " + log;
      } else {
        char text[2048] = {};
        glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        failure_ = "shader " + name_ + " does not link: " + text;
      }
      glDeleteProgram(program_);
      program_ = 0;
    }
    // The linked program keeps working without its stage objects. Zeroing the handles stops the
    // destructor from deleting them twice.
    glDeleteShader(vertex_);
    glDeleteShader(fragment_);
    vertex_ = fragment_ = 0;
  }
  if (!failure_.empty()) throw std::runtime_error(failure_);
  ready_ = true;
}

Shader::~Shader() {
  if (vertex_) glDeleteShader(vertex_);
  if (fragment_) glDeleteShader(fragment_);
  if (program_) glDeleteProgram(program_);
}

GLint Shader::Uniform(const char* name) {
  if (!ready_) Check();
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  // A -1 is cached too, so an unused name costs one lookup.
  GLint loc = glGetUniformLocation(program_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

std::string TakeGlError() {
  std::string first;
  // GL can hold several error flags, so the loop drains them all and keeps the first.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (!first.empty()) continue;
    switch (e) {
      case GL_INVALID_ENUM:
        first = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        first = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        first = "GL_INVALID_OPERATION";
        break;
      case GL_OUT_OF_MEMORY:
        first = "GL_OUT_OF_MEMORY";
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        first = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
      default:
        first = "GL error " + std::to_string(e);
    }
  }
  return first;
}

}  // namespace render
