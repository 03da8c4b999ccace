/*
 * Holds the two programs as GLSL bodies without a version line, because the Shader class puts one
 * in front when it compiles them. In each pair the vertex stage hands its outputs to the fragment
 * stage by name and type, so a renamed or retyped one has to change on both sides or the link
 * fails. The fragment stages branch on uMode, whose numbers are written out here and must stay
 * equal to the enums in SceneShaders.h. Colours leave with straight alpha, not multiplied in, so
 * the blend state has to suit that.
 */
#include "render/SceneShaders.h"

namespace render {

// The normal has its own matrix so that uneven scaling in uModel need not tilt it; only the upper
// 3x3 is used, and the fragment stage normalizes the result. Attribute 3 multiplies the colour,
// and GL's initial value for an attribute without an array is black, so white has to be set for
// meshes without colours. For the lighting, uLightDir must be a unit vector pointing towards the
// light. A lit surface edge on to it (ndl 0) has a ramp of about 0.18, and so takes 0.25 + 0.85 *
// 0.18, about 0.4, of the key light.
const char* const kSceneMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uNormalMat) * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Lit surfaces go from the ambient's colour in the shade to the key light's across a soft ramp
// (a painted look rather than a photographic one), with a small soft highlight. The rim is a
// warm edge light, strongest on figures (uRim). Fog: from uFog.x to uFog.y metres away the colour
// moves towards uFogColor, by at most uFog.z.
const char* const kSceneMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform mat4 uModel;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uRim;
uniform int uMode;
out vec4 fragColor;
void main() {
  if (uMode == 3) {
    float d = length(vUv * 2.0 - 1.0);
    float soft = exp(-d * d * 3.2) * (1.0 - smoothstep(0.75, 1.0, d));
    fragColor = vec4(uColor.rgb, uColor.a * soft);
    return;
  }
  vec4 base = uColor * vColor * texture(uTex, vUv);
  if (uMode == 2) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toCam = uCamPos - vWorld;
  float dist = length(toCam);
  vec3 v = toCam / max(dist, 1e-4);
  float ndl = dot(n, uLightDir);
  float ramp = smoothstep(-0.2, 0.55, ndl);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(uLightDir + v);
  float ndh = max(dot(n, h), 0.0);
  float ndv = max(dot(n, v), 0.0);
  vec3 col;
  float alpha = base.a;
  if (uMode == 4) {
    // The liquid: wrapped light so that it glows rather than shades, deeper in colour where it
    // is seen face on (more liquid behind), lighter and more opaque towards its edges, with a
    // sharp highlight and a soft sheen from the key light.
    float wrap = clamp((ndl + 0.6) / 1.6, 0.0, 1.0);
    float fres = pow(1.0 - ndv, 3.0);
    col = base.rgb * (ambient * 0.55 + uLightColor * (0.45 + 0.6 * wrap));
    col *= mix(0.86, 1.1, fres);
    col += uLightColor * (pow(ndh, 120.0) * 1.6 + pow(ndh, 16.0) * 0.12);
    col += vec3(1.0, 0.95, 0.92) * fres * 0.18;
    // The top catches the room's light, and the meniscus where it curves to the wall a bright line.
    float up = n.y;
    col = mix(col, col * 1.12 + vec3(0.05), smoothstep(0.6, 0.95, up));
    col += vec3(0.22) * smoothstep(0.25, 0.5, up) * (1.0 - smoothstep(0.55, 0.8, up));
    alpha = mix(0.8, 0.97, fres);
  } else if (uMode == 1) {
    float specular = pow(ndh, 90.0);
    col = base.rgb * (ambient + uLightColor * max((ndl + 0.35) / 1.35, 0.0)) + uLightColor * specular * 1.3;
    float rim = pow(1.0 - ndv, 2.5);
    // A soft vertical streak where the glass turns from the viewer: the shop's light in it.
    // Taken from the normal bent towards the way from the mesh's middle, so that a flat face
    // shows a narrow streak across it rather than lighting up whole.
    vec3 radial = vWorld - uModel[3].xyz;
    radial.y = 0.0;
    float rl = length(radial);
    vec3 bent = rl > 1e-5 ? normalize(n + 2.0 * radial / rl) : n;
    float side = dot(bent, uCamRight);
    float streak = smoothstep(0.28, 0.4, side) * (1.0 - smoothstep(0.48, 0.62, side));
    col += vec3(0.35) * rim + vec3(0.9) * streak * 0.55;
    // Clear where it is seen through face on, denser towards the edges where the light crosses
    // more glass (a fresnel edge), so that what it holds shows through.
    float edge = pow(1.0 - ndv, 2.0);
    col = mix(col, col * vec3(0.9, 0.95, 1.0), edge * 0.5);
    alpha = clamp(base.a * (0.5 + 0.8 * edge) + rim * 0.2 + specular * 0.7 + streak * 0.35, 0.0, 1.0);
  } else {
    float specular = smoothstep(0.55, 1.0, pow(ndh, 28.0)) * 0.16;
    col = base.rgb * (ambient * 0.9 + uLightColor * (0.25 + 0.85 * ramp)) + uLightColor * specular;
    float rim = smoothstep(0.5, 0.95, 1.0 - ndv) * uRim;
    col += vec3(1.0, 0.9, 0.8) * rim * 0.32;
  }
  float fog = smoothstep(uFog.x, uFog.y, dist) * uFog.z;
  fragColor = vec4(mix(col, uFogColor, fog), alpha);
}
)";

// The corner is added after the centre has moved to view space, so the quad faces the camera
// without needing its axes. Corners run from -1 to 1 and w is the full width: with w 0.2, corner
// (1, -1) moves by (0.1, -0.1) and gets vUv (1, 0). Centre, size and colour must be equal at all
// corners of one quad. The fragment stage flips v, so the quad's top samples v 0; a soft disc is
// full up to 0.35 of the radius, half at 0.675 and gone at the edge.
const char* const kSceneBillboardVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vCenter;
out float vRadius;
void main() {
  vec4 c = uView * vec4(aCenterSize.xyz, 1.0);
  vRadius = aCenterSize.w * 0.5;
  vCenter = c.xyz;
  vec3 p = c.xyz + vec3(aCorner * vRadius, 0.0);
  vUv = aCorner * 0.5 + 0.5;
  vColor = aColor;
  gl_Position = uProj * vec4(p, 1.0);
}
)";

// Particle billboards: soft discs (mode 0) or their texture (mode 1).
const char* const kSceneBillboardFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vCenter;
in float vRadius;
uniform int uMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec2 q = vUv * 2.0 - 1.0;
  float r2 = dot(q, q);
  if (uMode == 1) {
    vec4 t = texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
    fragColor = vColor * t;
  } else {
    float a = 1.0 - smoothstep(0.35, 1.0, sqrt(r2));
    fragColor = vec4(vColor.rgb, vColor.a * a);
  }
  if (fragColor.a < 0.004) discard;
}
)";

}  // namespace render
