// What the renderer asks GL about its own work, and when: a shader program's failure is found
// when it is checked (not when it is made, so that the compiles of all programs overlap), with
// the stage and the compiler's log; GL errors are reported every frame by default, or on every
// Nth frame only (the browser's way: each ask is a round trip), then covering all the frames
// since the last ask.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "render/Gl.h"
#include "render/Shader.h"

namespace {

constexpr const char* kVs = "layout(location = 0) in vec2 aPos;\nout vec2 vUv;\n"
                            "void main() { vUv = aPos; gl_Position = vec4(aPos, 0.0, 1.0); }\n";
constexpr const char* kFs = "in vec2 vUv;\nout vec4 fragColor;\nuniform float uAlpha;\n"
                            "void main() { fragColor = vec4(vUv, 0.0, uAlpha); }\n";

class GlChecks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { screen_ = new rendertest::Offscreen(64, 96); }
  static void TearDownTestSuite() {
    delete screen_;
    screen_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(screen_->window) << screen_->error; }
  static rendertest::Offscreen* screen_;
};

rendertest::Offscreen* GlChecks::screen_ = nullptr;

std::string CheckFailure(render::Shader& shader) {
  try {
    shader.Check();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST_F(GlChecks, AShaderFailsWhenCheckedNamingItsStage) {
  const struct {
    const char* name;
    const char* vs;
    const char* fs;
    const char* expected;  // "" for a program that works
  } cases[] = {
      {"fine", kVs, kFs, ""},
      {"badvertex", "void main() { gl_Position = nonsense; }\n", kFs, "shader badvertex (vertex) does not compile: "},
      {"badfragment", kVs, "out vec4 fragColor;\nvoid main() { fragColor = 1; }\n",
       "shader badfragment (fragment) does not compile: "},
      // Each stage compiles, but the fragment stage reads what the vertex stage never writes.
      {"unlinked", kVs, "in vec3 vNormal;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(vNormal, 1.0); }\n",
       "shader unlinked does not link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<render::Shader> shader;
    ASSERT_NO_THROW(shader.emplace(c.name, c.vs, c.fs)) << "making one never waits for or reports the driver";
    const std::string failure = CheckFailure(*shader);
    if (*c.expected == '\0') {
      EXPECT_EQ(failure, "");
      EXPECT_GE(shader->Uniform("uAlpha"), 0);
      EXPECT_EQ(shader->Uniform("uUnknown"), -1);
      continue;
    }
    EXPECT_EQ(failure.rfind(c.expected, 0), 0u) << failure;
    EXPECT_GT(failure.size(), std::string(c.expected).size()) << "with the driver's log";
    // Checked again, or used: the same failure, never a program left half made.
    EXPECT_EQ(CheckFailure(*shader), failure);
    EXPECT_THROW(shader->Use(), std::runtime_error);
  }
  EXPECT_EQ(render::TakeGlError(), "");
}

TEST_F(GlChecks, ErrorsAreAskedEveryFrameOrEveryNthCoveringTheFramesBetween) {
  engine::World world;
  auto& camera = world.CreateObject("Camera");
  camera.AddComponent<engine::Camera>().isMain = true;
  auto frame = [&](render::GameRenderer& r) {
    r.Render(world, screen_->width(), screen_->height());
    return r.lastGlError();
  };
  auto provoke = [] { glEnable(0x1234); };  // not a capability: GL_INVALID_ENUM

  // Every frame (the default): what the frame's drawing did, not an error left before it.
  {
    render::GameRenderer every;
    EXPECT_EQ(frame(every), "");
    provoke();
    EXPECT_EQ(frame(every), "");
  }

  // Every third frame: the first ask after the first frame (which asks nothing), then frames 4,
  // 7 ...; an error between two asks is reported by the next one and stays the last word until
  // the ask after.
  render::GameRenderer sparse(/*smoothEdges=*/false, /*checkShadersLater=*/true);
  sparse.CheckShaders();
  sparse.CheckGlErrorsEvery(3);
  provoke();
  EXPECT_EQ(frame(sparse), "") << "frame 0 does not ask";
  const std::string first = frame(sparse);
  EXPECT_EQ(first, "GL_INVALID_ENUM (in the last 2 frames)") << "frame 1 asks for frames 0 and 1";
  provoke();
  EXPECT_EQ(frame(sparse), first) << "frame 2 does not ask: the last answer stands";
  EXPECT_EQ(frame(sparse), first) << "frame 3 neither";
  EXPECT_EQ(frame(sparse), "GL_INVALID_ENUM (in the last 3 frames)") << "frame 4 reports the error before frame 2";
  for (int f = 5; f <= 7; ++f) EXPECT_EQ(frame(sparse), f == 7 ? "" : "GL_INVALID_ENUM (in the last 3 frames)") << f;
  EXPECT_EQ(render::TakeGlError(), "");
}

}  // namespace
