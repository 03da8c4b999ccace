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

std::string Header(bool fragment) {
  if (CurrentGlFlavor() == GlFlavor::Es3)
    return fragment ? "#version 300 es\nprecision highp float;\n" : "#version 300 es\n";
  return "#version 330 core\n";
}

GLuint Compile(std::string_view name, GLenum stage, std::string_view body) {
  const std::string source = Header(stage == GL_FRAGMENT_SHADER) + std::string(body);
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error("shader " + std::string(name) +
                             (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             " does not compile: " + log);
  }
  return s;
}

}  // namespace

Shader::Shader(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexBody);
  GLuint fs = 0;
  try {
    fs = Compile(name, GL_FRAGMENT_SHADER, fragmentBody);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    glDeleteProgram(program_);
    program_ = 0;
    throw std::runtime_error("shader " + std::string(name) + " does not link: " + log);
  }
}

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

GLint Shader::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(program_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

std::string TakeGlError() {
  std::string first;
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
