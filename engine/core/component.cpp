// SPDX-License-Identifier: MIT
#include "engine/core/component.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Core {

// Moves a component between woken, live, dormant and destroyed, and hands its work to the engine.
// Refresh compares the state the component should have with _live and calls BecomeLive or
// BecomeDormant. Destroy only queues; RunDestroy does the rest when the engine gets to it. The
// engine's lists hold raw pointers, so the destructor takes the component out of them.
Component::~Component() {
    if (_owner != nullptr) {
        StopAllSequences();
        _owner->_engine->RemoveFromLists(*this);
    }
}

Transform& Component::GetTransform() const noexcept { return _owner->GetTransform(); }
Engine& Component::GetEngine() const noexcept { return _owner->GetEngine(); }
const std::string& Component::Name() const noexcept { return _owner->Name(); }

bool Component::IsPendingDestroy() const noexcept {
    return _destroyQueued || _destroyed || (_owner != nullptr && _owner->_pendingDestroy);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Refresh();
}

void Component::Refresh() {
    if (_destroyed) return;
    const bool objectActive = _owner->_activeInHierarchy;
    if (objectActive && !_awoken && !IsPendingDestroy()) {
        // Set before the call, so an Awake that toggles the component and re-enters Refresh does
        // not run twice.
        _awoken = true;
        Awake();
    }
    // Awake may have changed anything: read the state again.
    const bool shouldLive = _owner->_activeInHierarchy && _enabled && _awoken && !IsPendingDestroy();
    if (shouldLive && !_live) {
        BecomeLive();
    } else if (!shouldLive && _live && !IsPendingDestroy()) {
        // A component waiting for destruction keeps its state until the end
        // of the frame, where it gets OnDisable then OnDestroy.
        BecomeDormant();
    } else if (!shouldLive && !_live && !_sequences.empty()) {
        // Started in Awake, then switched off before it ever went live.
        StopAllSequences();
    }
}

void Component::BecomeLive() {
    _live = true;
    OnEnable();
    // OnEnable may have switched the component off again. BecomeDormant has then already run, and
    // going on would list a dormant component.
    if (!_live) return;
    Engine& engine = *_owner->_engine;
    if (!_started) {
        engine.QueueStart(*this);
    } else {
        engine.AddToUpdateLists(*this);
    }
}

void Component::BecomeDormant() {
    _live = false;
    _owner->_engine->RemoveFromLists(*this);
    StopAllSequences();
    OnDisable();
}

void Component::RunDestroy() {
    if (_destroyed) return;
    if (_live) BecomeDormant();
    // From here on Refresh and a second RunDestroy return at once, whatever OnDestroy calls.
    _destroyed = true;
    if (_awoken) OnDestroy();
}

void Component::Destroy() {
    if (IsPendingDestroy()) return;
    _destroyQueued = true;
    _owner->_engine->QueueDestroy(*this);
}

// The engine tests this flag after the call and takes the component off that list.
// AddToUpdateLists tests it too, so enabling the component again does not bring the call back.
void Component::FixedUpdate(float) { _noFixedUpdate = true; }
void Component::Update(float) { _noUpdate = true; }
void Component::LateUpdate(float) { _noLateUpdate = true; }

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!_owner->_activeInHierarchy || !_enabled || IsPendingDestroy()) {
        throw std::logic_error("StartSequence on '" + Name() +
                               "': the component is not active and enabled; start it from Awake/OnEnable or later, "
                               "or run it on SequenceRunner");
    }
    if (!sequence.IsValid()) throw std::invalid_argument("StartSequence: empty Sequence");
    Detail::SequenceRecord& record = _owner->_engine->AddSequence(*this);
    Sequence::Handle root = sequence.Release();
    root.promise().record = &record;
    record.root = root;
    record.current = root;
    // Listed before the first Resume, so a StopAllSequences made from inside the sequence finds
    // it.
    _sequences.push_back(&record);
    SequenceHandle handle(&record);
    record.Resume();
    return handle;
}

void Component::StopSequence(SequenceHandle& sequence) noexcept { sequence.Stop(); }

void Component::StopAllSequences() noexcept {
    if (_sequences.empty()) return;
    Engine& engine = *_owner->_engine;
    // Walks a copy, because Engine::StopSequence erases the record from _sequences.
    for (Detail::SequenceRecord* record : std::vector<Detail::SequenceRecord*>(_sequences)) {
        engine.StopSequence(*record);
    }
}

} // namespace Brindlecove::Core
