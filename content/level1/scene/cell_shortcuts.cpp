// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_shortcuts.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/interaction/draw/draw_on_anything_button.hpp"

namespace Brindlecove::Content::Level1 {

// Turns input actions into hint and drawing shortcuts for as long as the component is enabled.
// OnEnable builds its own Controls and registers this object on two action maps; the handlers then
// pass each action on only if its target is set and Available() agrees. OnDisable undoes the
// registration.
void CellShortcuts::OnEnable()
{
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr) return;
    _controls = std::make_unique<Controls>(runtime->System());
    _controls->Common().AddCallbacks(this);
    _controls->DrawOnAnything().AddCallbacks(this);
    _controls->Common().Enable();
    _controls->DrawOnAnything().Enable();
}

void CellShortcuts::OnDisable()
{
    // Still null when OnEnable found no input runtime, so there is nothing to unregister.
    if (!_controls) return;
    _controls->Common().RemoveCallbacks(this);
    _controls->DrawOnAnything().RemoveCallbacks(this);
    // A shortcut may be what disabled us: its action is still firing, so
    // the asset goes after this frame's input.
    std::shared_ptr<Controls> doomed(std::move(_controls));
    // The move above already emptied _controls, so a re-enable before this runs builds a fresh
    // asset and leaves the old one to the lambda.
    GetEngine().Post([doomed] { doomed->Dispose(); });
}

void CellShortcuts::OnToggleHints(const Controls::Context& context)
{
    if (toggleHints && Available()) toggleHints(context);
}

void CellShortcuts::OnToggle(const Controls::Context& context)
{
    if (drawButton != nullptr && Available()) drawButton->InputToggle(context);
}

void CellShortcuts::OnUndo(const Controls::Context& context)
{
    if (drawButton != nullptr && Available()) drawButton->InputUndo(context);
}

void CellShortcuts::OnReset(const Controls::Context& context)
{
    if (drawButton != nullptr && Available()) drawButton->InputReset(context);
}

} // namespace Brindlecove::Content::Level1
