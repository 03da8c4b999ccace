/*
 * Makes the component classes of the flavour pick and of the customer request panel known to the
 * type registry, each under a string equal to its class name.
 */
#include "minigames/flavour_pick/FlavorPickTypes.h"

#include "interface/CustomerUIController.h"
#include "interface/FlavorUIElement.h"
#include "minigames/flavour_pick/FlavorBottleItem.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"

namespace game {

void RegisterFlavorPickTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<FlavorBottleManager>("FlavorBottleManager");
  r.RegisterComponent<FlavorBottleItem>("FlavorBottleItem");
  r.RegisterComponent<CustomerUIController>("CustomerUIController");
  r.RegisterComponent<FlavorUIElement>("FlavorUIElement");
}

}  // namespace game
