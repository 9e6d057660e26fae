// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Core {
class Scene;
}

namespace Brindlecove::Render {
// The reference picture built from components: camera, sprites in sorting
// order, shapes, a line, a sprite mask, rich text, a blur panel and a fade.
// Images come from content/test_art keys.
void BuildComponentScene(Core::Scene& scene);
}  // namespace Brindlecove::Render
