// The peer for start-up timing: a bare SDL2 + OpenGL ES 3.0 program that opens a window (or,
// with --offscreen, SDL's offscreen driver at 720x1280), draws one frame with one shader and
// exits. With --offscreen it reads the frame back and writes it as a PNG, as
// `sillage --screenshot` does, so both runs do the same kinds of work around the first frame.

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool offscreen = argc > 1 && std::strcmp(argv[1], "--offscreen") == 0;
  if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare-gles: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  const int w = 720, h = 1280;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                        SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare-gles: %s\n", SDL_GetError());
    return 1;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER,
                                  "#version 300 es\nin vec2 p;void main(){gl_Position=vec4(p,0.0,1.0);}"));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                  "#version 300 es\nprecision mediump float;out vec4 c;"
                                  "void main(){c=vec4(0.9,0.6,0.7,1.0);}"));
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  const float triangle[] = {-1, -1, 1, -1, 0, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glViewport(0, 0, w, h);
  glClearColor(0.2f, 0.1f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (offscreen) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    stbi_write_png(argc > 2 ? argv[2] : "/dev/null", w, h, 4, pixels.data(), w * 4);
  } else {
    SDL_GL_SwapWindow(window);
    glFinish();
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
