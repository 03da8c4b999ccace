/*
 * Turns a time in seconds into a bone's local rotation and checks states as they load. Pose finds
 * the bone's track, Phase turns seconds into a fraction of the clip, and Sample interpolates the
 * keys at that fraction. Sample relies on keys being in time order, which Read enforces at load.
 * The lookups hand out pointers into the state's or controller's own lists, so those lists must
 * outlive the pointers.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>

namespace engine {

Vec3 BoneTrack::Sample(float phase, bool loop) const {
  const int n = keys.Count();
  if (n == 0) return {};
  const auto& k = keys.items();
  if (n == 1) return k[0].euler;
  // With keys at 0.25 and 0.75, a looping clip at phase 0 has span 0.5 and x 0.25, so it is
  // halfway from the last key to the first.
  if (phase <= k[0].at || phase >= k[n - 1].at) {
    // Before the first key or after the last one: a looping clip blends across the wrap.
    if (!loop) return phase <= k[0].at ? k[0].euler : k[n - 1].euler;
    float span = (k[0].at + 1.0f) - k[n - 1].at;
    if (span <= 1e-6f) return k[0].euler;
    float x = phase >= k[n - 1].at ? phase - k[n - 1].at : phase + 1.0f - k[n - 1].at;
    return Vec3::Lerp(k[n - 1].euler, k[0].euler, Clamp01(x / span));
  }
  for (int i = 1; i < n; ++i) {
    if (phase <= k[i].at) {
      float span = k[i].at - k[i - 1].at;
      // Read lets two keys share a time, so the span can be zero; this avoids the division.
      if (span <= 1e-6f) return k[i].euler;
      return Vec3::Lerp(k[i - 1].euler, k[i].euler, Clamp01((phase - k[i - 1].at) / span));
    }
  }
  return k[n - 1].euler;
}

const BoneTrack* AnimatorState::Track(Bone bone) const {
  for (const BoneTrack& t : bones)
    if (t.bone == bone) return &t;
  return nullptr;
}

double AnimatorState::SafeLength() const {
  return std::isfinite(length) && length > 1e-4f ? static_cast<double>(length) : 1e-4;
}

float AnimatorState::Phase(double seconds) const {
  double x = seconds / SafeLength();
  if (loop) {
    // Subtracting the floor also wraps negative times: 5 s of a 2 s loop gives 2.5, then 0.5, and
    // -0.5 s gives 0.75.
    x -= std::floor(x);
    return static_cast<float>(x);
  }
  return static_cast<float>(x < 0 ? 0 : (x > 1 ? 1 : x));
}

Quat AnimatorState::Pose(Bone bone, double seconds) const {
  const BoneTrack* t = Track(bone);
  if (!t || t->keys.Empty()) return Quat::Identity();
  return Quat::Euler(t->Sample(Phase(seconds), loop));
}

void FieldCodec<AnimatorState>::Read(FieldContext& ctx, const Json& j, AnimatorState& v) {
  ReadFields(ctx, j, v, "AnimatorState");
  if (v.name.empty()) {
    PathScope scope(ctx, "name");
    ctx.Fail("a state needs a name");
  }
  if (!std::isfinite(v.length) || v.length <= 0) {
    PathScope scope(ctx, "length");
    ctx.Fail("state '" + v.name + "': length must be a positive number of seconds");
  }
  bool seen[kBoneCount] = {};
  for (int b = 0; b < v.bones.Count(); ++b) {
    PathScope bones(ctx, "bones");
    PathScope track(ctx, std::to_string(b));
    const BoneTrack& t = v.bones[b];
    int index = static_cast<int>(t.bone);
    if (seen[index]) {
      PathScope scope(ctx, "bone");
      ctx.Fail("state '" + v.name + "': bone " + EnumName(t.bone) + " has two tracks");
    }
    seen[index] = true;
    float previous = 0;
    for (int k = 0; k < t.keys.Count(); ++k) {
      PathScope keys(ctx, "keys");
      PathScope key(ctx, std::to_string(k));
      PathScope at(ctx, "at");
      float a = t.keys[k].at;
      // Written as a negated range test so that a NaN time fails too.
      if (!(a >= 0 && a <= 1)) ctx.Fail("state '" + v.name + "': key time must lie in 0..1");
      if (a < previous) ctx.Fail("state '" + v.name + "': key times must be in order");
      previous = a;
    }
  }
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  for (const AnimatorState& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

std::string AnimatorController::Describe() const {
  if (!path.empty()) return "'" + path + "'";
  if (!name.empty()) return "'" + name + "'";
  return "(unnamed)";
}

}  // namespace engine
