// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "engine/core/game_object.hpp"

namespace Brindlecove::Core {
class Scene;
}

namespace Brindlecove::TestDriver {

// "Root/Child/Leaf" inside one scene: the root by name, the rest below it; nullptr when any part is missing.
[[nodiscard]] Core::GameObject* FindInScene(const Core::Scene& scene, std::string_view path);

// The component of type T on the object at `path` in `scene`, or nullptr.
template <class T>
[[nodiscard]] T* ComponentInScene(const Core::Scene& scene, std::string_view path)
{
    Core::GameObject* object = FindInScene(scene, path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

} // namespace Brindlecove::TestDriver
