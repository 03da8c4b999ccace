#pragma once
// The OpenGL API the renderers are written to: the OpenGL ES 3.0 subset, which is also WebGL2,
// so the browser build uses the same code. Shaders start with `#version 300 es`.

#include <GLES3/gl3.h>
