// The lookups' remembered casts: every answer matches dynamic_cast, for more classes than the
// table holds, for casts that move the pointer, and when asked again after the table is full.

#include <utility>

#include "EngineTestSupport.h"
#include "engine/core/ComponentCast.h"

namespace engine_test {
namespace {

using engine::Component;
using engine::ComponentCast;

// Shared by every kind below; `id` tells them apart.
class Family : public Component {
 public:
  int id = -1;
};
// A second, non-component base listed first, so that the Component part of the odd kinds sits
// away from the start of the object and a cast to either base moves the pointer.
struct Badge {
  virtual ~Badge() = default;
  int badge = -1;
};
template <bool WithBadge>
class KindBase : public Family {};
template <>
class KindBase<true> : public Badge, public Family {};
template <int N>
class Kind final : public KindBase<N % 2 == 1> {};
class Stranger : public Component {};

// More concrete classes than the table has slots, so some are pushed out and asked again.
constexpr int kKinds = 160;

template <int... N>
void AddKinds(engine::GameObject& go, std::integer_sequence<int, N...>) {
  ((go.AddComponent<Kind<N>>().id = N), ...);
  (([&] {
     if constexpr (N % 2 == 1) static_cast<Badge*>(go.GetComponent<Kind<N>>().get())->badge = N;
   }()),
   ...);
}

class EngineComponentCast : public EngineWorld {};

TEST_F(EngineComponentCast, EveryAnswerMatchesDynamicCastOverAFullTable) {
  engine::GameObject& go = Object("many");
  AddKinds(go, std::make_integer_sequence<int, kKinds>{});
  go.AddComponent<Stranger>();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int families = 0, badges = 0;
    for (auto& owned : go.components()) {
      Component* c = owned.get();
      EXPECT_EQ(ComponentCast<Family>(c), dynamic_cast<Family*>(c));
      EXPECT_EQ(ComponentCast<Badge>(c), dynamic_cast<Badge*>(c));
      EXPECT_EQ(ComponentCast<Kind<7>>(c), dynamic_cast<Kind<7>*>(c));
      EXPECT_EQ(ComponentCast<Stranger>(c), dynamic_cast<Stranger*>(c));
      EXPECT_EQ(ComponentCast<engine::Behaviour>(c), nullptr);
      EXPECT_EQ(ComponentCast<Component>(c), c);
      if (auto* f = ComponentCast<Family>(c)) {
        ++families;
        if (auto* b = ComponentCast<Badge>(c)) {
          ++badges;
          EXPECT_EQ(b->badge, f->id) << "a cast across the two bases lands on the same object";
        }
      }
    }
    EXPECT_EQ(families, kKinds);
    EXPECT_EQ(badges, kKinds / 2);
    // Lookups through the object take the same casts.
    EXPECT_EQ(go.GetComponent<Kind<0>>()->id, 0);
    EXPECT_EQ(go.GetComponent<Kind<kKinds - 1>>()->id, kKinds - 1);
    ASSERT_NE(go.FindComponent<Badge>(), nullptr);
    EXPECT_EQ(go.FindComponent<Badge>()->badge, 1);
    EXPECT_EQ(go.GetComponents<Family>().size(), static_cast<std::size_t>(kKinds));
    EXPECT_TRUE(go.GetComponent<Stranger>());
  }
  EXPECT_EQ(ComponentCast<Family>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace engine_test
