// SPDX-License-Identifier: MIT
#include "game/menu/ui/cancel_shortcut.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input_runtime.hpp"

#include <vector>

namespace Brindlecove::UI {

namespace {
std::vector<const CancelShortcut*>& OpenOverlays()
{
    static std::vector<const CancelShortcut*> open;
    return open;
}
// The press an overlay took: the shortcuts under it see the same press later
// in the same dispatch and must let it go.
double& TakenPressTime()
{
    static double time = -1.0;
    return time;
}
} // namespace

void CancelShortcut::OnEnable()
{
    if (overlay)
        OpenOverlays().push_back(this);
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr)
        return;
    _armed = !runtime->System().state().IsKeyDown(Input::Key::Escape);
    _controls = std::make_unique<Controls>(runtime->System());
    _controls->Common().AddCallbacks(this);
    _controls->Common().Enable();
}

void CancelShortcut::OnDisable()
{
    std::erase(OpenOverlays(), this);
    if (!_controls)
        return;
    _controls->Common().RemoveCallbacks(this);
    // Usually disabled by its own callback (Escape closed this screen): the
    // action is still firing, so its asset goes after the frame's input.
    std::shared_ptr<Controls> doomed(std::move(_controls));
    GetEngine().Post([doomed] { doomed->Dispose(); });
}

void CancelShortcut::Update(float)
{
    if (_armed)
        return;
    auto* runtime = Input::InputRuntime::TryCurrent();
    _armed = runtime == nullptr || !runtime->System().state().IsKeyDown(Input::Key::Escape);
}

void CancelShortcut::OnCancel(const Controls::Context& context)
{
    if (!context.started() || !_armed)
        return;
    const auto& open = OpenOverlays();
    if (!open.empty() && open.back() != this)
        return;
    if (!overlay && context.time == TakenPressTime())
        return;
    if (overlay)
        TakenPressTime() = context.time;
    onCancel.Invoke();
}

} // namespace Brindlecove::UI
