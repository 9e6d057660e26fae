// SPDX-License-Identifier: MIT
// The driver's view of the level flow that outlives one run of the program:
// save points and what the next lobby offers.
#include "apps/brindlecove/driver_bindings.hpp"

#include "engine/core/preferences.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/levels/save_manager.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::App {

void RegisterFlowDriver(TestDriver::TestDriver& driver)
{
    using Json = TestDriver::Json;
    driver.RegisterQuery("savePoint", [](const Json&) {
        const Core::Preferences& preferences = Core::Preferences::Device();
        const SavePoint reached = SaveManager::GetReachedSavePoint();
        const bool stored = preferences.HasKey(SaveManager::ReachedSavePointKey);
        return Json{
            {"reached", std::string(ToName(reached))},
            {"stored", stored ? Json(preferences.GetString(SaveManager::ReachedSavePointKey)) : Json()},
            {"file", preferences.Path().string()}};
    });
    driver.RegisterAction("resetSavePoint", [](const Json&) {
        SaveManager::Reset();
        return Json(true);
    });
}

} // namespace Brindlecove::App
