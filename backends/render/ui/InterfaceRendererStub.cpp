// Temporary: an interface pass that draws nothing, so that the renderer links until the real
// one (InterfaceRenderer.cpp) lands. Delete this file when adding it.
#include "render/ui/InterfaceRenderer.h"

namespace render {

struct InterfaceRenderer::Impl {};

InterfaceRenderer::InterfaceRenderer() : impl_(std::make_unique<Impl>()) {}
InterfaceRenderer::~InterfaceRenderer() = default;
void InterfaceRenderer::Draw(engine::World&, int, int) {}

}  // namespace render
