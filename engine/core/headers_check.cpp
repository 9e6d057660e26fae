// SPDX-License-Identifier: MIT
#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fwd.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/preferences.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/core/task.hpp"
#include "engine/core/transform.hpp"

namespace {
// Builds the core headers together in one translation unit and uses their coroutine, component and
// event templates, so that a template body that does not compile fails the build here.
struct Probe final : Brindlecove::Core::SingleInstance<Probe> {
    void Update(float) override {}
};
Brindlecove::Core::Sequence Seq() {
    co_await Brindlecove::Core::WaitSeconds{1.0};
    co_await Brindlecove::Core::WaitFrames{2};
}
Brindlecove::Core::Task<int> T1() { co_return 1; }
Brindlecove::Core::Task<int> T2() {
    int a = co_await T1();
    co_await Brindlecove::Core::Delay{0.5};
    co_return a + 1;
}
Brindlecove::Core::Sequence Seq2() {
    // Awaits the task as a named variable, while T2 awaits T1 as a temporary, so both forms get
    // compiled.
    auto t = T2();
    int v = co_await t;
    (void)v;
    co_await Seq();
}
} // namespace
void BrindlecoveHeadersCheck(Brindlecove::Core::GameObject& o) {
    o.AddComponent<Probe>();
    (void)o.GetComponentInChildren<Probe>();
    (void)Seq2();
    Brindlecove::Core::TaskCompletionSource<int> tcs;
    auto t = tcs.GetTask();
    Brindlecove::Core::Event<int> e;
    // The subscription has to be held: a discarded one would unsubscribe at the end of this
    // statement, before Invoke.
    auto s = e.Subscribe([](int) {});
    e.Invoke(1);
}
