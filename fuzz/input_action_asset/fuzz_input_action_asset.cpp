// SPDX-License-Identifier: MIT
// Action assets are content files: the loader, the control-path and the
// interaction parsers must take any bytes, and whatever loads must run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/input_action_asset.hpp"
#include "engine/input/input_system.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Brindlecove::Input;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ParseControlPath(text);
    (void)ParseInteractions(text);

    InputSystem system;
    {
        auto loaded = InputActionAsset::FromJson(text, system);
        if (loaded.asset) {
            loaded.asset->Enable();
            // Every key down and up, with a frame past every tap time between.
            for (std::uint16_t k = 1; k < static_cast<std::uint16_t>(Key::Count); ++k) {
                system.SetKey(static_cast<Key>(k), true, k);
                system.Update(k + 0.5);
                system.SetKey(static_cast<Key>(k), false, k + 0.6);
            }
            auto again = InputActionAsset::FromJson(loaded.asset->ToJson(), system);
            if (!again.asset) __builtin_trap();  // what we write we must read
        }
    }
    return 0;
}
