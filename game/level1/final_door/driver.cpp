// SPDX-License-Identifier: MIT
// The final door in the level's test-driver query.
#include "game/level1/final_door/manager.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::FinalDoor {

void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["finalDoorLocks"] = {LockOpen(Lock::Water), LockOpen(Lock::Magnet), LockOpen(Lock::CatMouse)};
    level["finalDoorOpen"] = DoorOpen();
    level["canEnterFinalRoom"] = CanEnter();
}

} // namespace Brindlecove::Level1::FinalDoor
