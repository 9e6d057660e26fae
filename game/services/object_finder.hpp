// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "engine/core/fwd.hpp"

namespace Brindlecove {

class ObjectFinder {
public:
    // The first object of all loaded content (kept-alive objects last,
    // inactive ones included) whose name is `name`; nullptr when none, or
    // when no engine runs.
    [[nodiscard]] static Core::GameObject* Find(std::string_view name) noexcept;
};

} // namespace Brindlecove
