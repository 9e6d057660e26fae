// SPDX-License-Identifier: MIT
#pragma once

#include "engine/testdriver/test_driver.hpp"

namespace Brindlecove::Core {
class Scene;
}

namespace Brindlecove::TestDriver {

// Implemented by a component that adds its own keys to the test-driver query
// of the scene it sits in, so the scene's query keeps no list of what it holds.
class QueryFields {
public:
    // Writes this component's keys into `fields` (an object); must not change the scene.
    virtual void AddQueryFields(Json& fields) const = 0;

protected:
    QueryFields() = default;
    QueryFields(const QueryFields&) = default;
    QueryFields& operator=(const QueryFields&) = default;
    ~QueryFields() = default;
};

// Each QueryFields component of `scene` adds its keys to `fields`: on active
// and inactive objects alike (a chapter not on screen still reports), roots in
// scene order and parents before children; none waiting for destruction.
void AddSceneQueryFields(const Core::Scene& scene, Json& fields);

} // namespace Brindlecove::TestDriver
