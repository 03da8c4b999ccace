/*
 * Forwards each static time call to the clock of whichever world is current at that moment,
 * keeping no state here.
 */
#include "engine/core/Clock.h"

#include "engine/core/World.h"

namespace engine {

float Time::deltaTime() { return static_cast<float>(World::Current().clock().deltaTime()); }
float Time::unscaledDeltaTime() { return static_cast<float>(World::Current().clock().unscaledDeltaTime()); }
double Time::time() { return World::Current().clock().time(); }
double Time::realtimeSinceStartup() { return World::Current().clock().realTime(); }
float Time::timeScale() { return static_cast<float>(World::Current().clock().timeScale()); }
// The clock stores a negative scale as 0; deltaTime() keeps its value until the next Advance.
void Time::SetTimeScale(float scale) { World::Current().clock().SetTimeScale(scale); }
std::int64_t Time::frameCount() { return World::Current().clock().frame(); }

}  // namespace engine
