// SPDX-License-Identifier: MIT
#include "engine/testdriver/query_fields.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace Brindlecove::TestDriver {

// Walks the scene's root objects and lets each QueryFields component found beneath them write into
// the same JSON object, which the caller supplies.
void AddSceneQueryFields(const Core::Scene& scene, Json& fields)
{
    for (const auto& root : scene.RootObjects())
        for (const QueryFields* source : root->GetComponentsInChildren<QueryFields>(/*includeInactive=*/true))
            source->AddQueryFields(fields);
}

} // namespace Brindlecove::TestDriver
