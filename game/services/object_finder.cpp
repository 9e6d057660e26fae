// SPDX-License-Identifier: MIT
#include "game/services/object_finder.hpp"

#include "engine/core/engine.hpp"

namespace Brindlecove {

// Passes the name to the current engine's own search, using TryCurrent so that having no engine
// gives nullptr.
Core::GameObject* ObjectFinder::Find(std::string_view name) noexcept {
    Core::Engine* engine = Core::Engine::TryCurrent();
    return engine ? engine->FindObject(name) : nullptr;
}

} // namespace Brindlecove
