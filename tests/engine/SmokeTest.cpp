/*
 * Checks that a world can be made and that one step of a sixtieth of a second takes its clock to
 * frame 1.
 */
#include <gtest/gtest.h>
#include "engine/core/World.h"
TEST(Smoke, Builds) { engine::World w; w.Step(1.0/60); EXPECT_EQ(w.clock().frame(), 1); }
