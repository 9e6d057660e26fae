// SPDX-License-Identifier: MIT
#include "game/flow/cutscenes/cutscene_state.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Cutscenes {

// Two components link a level with the cutscene played over it. In the cutscene's scene, the
// detector compares its scene name with the loader's playedCutsceneName, switches its object off
// on a match, and clears that name when destroyed. In the level, CutsceneState compares the
// players' level names with its own scene, reading the room state afresh on each question.
void CutsceneInGameDetector::Awake()
{
    const CutsceneLoader* loader = CutsceneLoader::Instance();
    if (loader == nullptr || loader->playedCutsceneName != GetGameObject().GetScene().Name())
        return;
    _unloadName = true;
    GetGameObject().SetActive(false);
}

void CutsceneInGameDetector::OnDestroy()
{
    // Only a detector that matched in Awake clears the name; one in a scene played on its own
    // leaves the loader alone.
    if (!_unloadName)
        return;
    if (CutsceneLoader* loader = CutsceneLoader::Instance())
        loader->playedCutsceneName.clear();
}

} // namespace Brindlecove::Cutscenes

namespace Brindlecove {

void CutsceneState::Awake()
{
    if (_instance != nullptr && _instance != this) {
        GetGameObject().Destroy();
        return;
    }
    _instance = this;
}

void CutsceneState::OnDestroy()
{
    // A duplicate destroyed by Awake also gets here; the comparison keeps it from clearing the
    // surviving instance.
    if (_instance == this)
        _instance = nullptr;
}

bool CutsceneState::AllPlayersStartedCutscene() const
{
    const Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return true;
    const std::string& scene = GetGameObject().GetScene().Name();
    // With one player here and one in the cutscene, both this and AllPlayersFinishedCutscene are
    // false. With no players both are true.
    for (const auto& [key, player] : state->players())
        if (player.level() == scene)
            return false;
    return true;
}

bool CutsceneState::AllPlayersFinishedCutscene() const
{
    const Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return true;
    const std::string& scene = GetGameObject().GetScene().Name();
    for (const auto& [key, player] : state->players())
        if (player.level() != scene)
            return false;
    return true;
}

bool CutsceneState::StartedOrMissing() { return _instance == nullptr || _instance->AllPlayersStartedCutscene(); }
bool CutsceneState::FinishedOrMissing() { return _instance == nullptr || _instance->AllPlayersFinishedCutscene(); }

} // namespace Brindlecove
