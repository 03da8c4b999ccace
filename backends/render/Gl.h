#pragma once
// The OpenGL API the renderers are written to: the OpenGL ES 3.0 subset, which is also WebGL2,
// so the browser build uses the same code. Shaders start with `#version 300 es`. Also the one
// piece of set-up the renderers share.

#include <GLES3/gl3.h>

namespace render {

// Two triangles covering clip space, as attribute 0 (x, y) of a new vertex array, which is
// left bound so the caller may add attributes of its own.
inline void MakeScreenQuad(GLuint& vao, GLuint& vbo) {
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

}  // namespace render
