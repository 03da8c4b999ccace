#pragma once
// The GLSL bodies of the scene renderer's two programs (see Shader.h for the version line):
//   - meshes: soft ramp shading under a warm key light with a sky/ground ambient, a rim light
//     that separates figures from the wall, gentle depth fog; glass (tinted, with a rim and
//     highlights), unlit sprites, soft shadow blobs and the liquid's surface (per-vertex colour,
//     glowing, a little see-through, with a fresnel edge and a sharp highlight);
//     Meshes carry an optional per-vertex colour (attribute 3; white when not given), so that the
//     figures' many parts go to the GPU as one batch;
//   - billboards: particles (soft discs or textured).

namespace render {

// uMode of the mesh program.
enum SceneMeshMode { kLit = 0, kGlass = 1, kUnlit = 2, kBlob = 3, kLiquid = 4 };
// uMode of the billboard program.
enum SceneBillboardMode { kSoftDisc = 0, kTextured = 1 };

extern const char* const kSceneMeshVs;
extern const char* const kSceneMeshFs;
extern const char* const kSceneBillboardVs;
extern const char* const kSceneBillboardFs;

}  // namespace render
