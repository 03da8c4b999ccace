/*
 * Makes the flavour pick's components available to content by name. The flavour bottle records are
 * registered apart from them, by RegisterGameTypes itself, before this runs.
 */
#include "_game/Scripts/FlavorPick/FlavorPickTypes.h"

#include "_game/Scripts/FlavorPick/FlavorBottleItem.h"
#include "_game/Scripts/FlavorPick/FlavorBottleManager.h"
#include "_game/Scripts/UI/CustomerUIController.h"
#include "_game/Scripts/UI/FlavorUIElement.h"

namespace game {

void RegisterFlavorPickTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<FlavorBottleManager>("FlavorBottleManager");
  r.RegisterComponent<FlavorBottleItem>("FlavorBottleItem");
  r.RegisterComponent<CustomerUIController>("CustomerUIController");
  r.RegisterComponent<FlavorUIElement>("FlavorUIElement");
}

}  // namespace game
