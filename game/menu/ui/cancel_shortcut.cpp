// SPDX-License-Identifier: MIT
#include "game/menu/ui/cancel_shortcut.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input_runtime.hpp"

namespace Brindlecove::UI {

void CancelShortcut::OnEnable()
{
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
    if (context.started() && _armed)
        onCancel.Invoke();
}

} // namespace Brindlecove::UI
