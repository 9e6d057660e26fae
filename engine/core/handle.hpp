// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace Brindlecove::Core {

// Base of everything other systems point at (objects, components, scenes).
// Each instance owns a slot whose generation changes when it dies, so a
// Handle to it turns invalid instead of dangling. Main thread only.
class Tracked {
public:
    Tracked() noexcept;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    [[nodiscard]] std::uint32_t HandleSlot() const noexcept { return _slot; }
    [[nodiscard]] std::uint32_t HandleGeneration() const noexcept { return _generation; }

    // True while the slot/generation pair still names a live instance.
    [[nodiscard]] static bool IsAlive(std::uint32_t slot, std::uint32_t generation) noexcept;

private:
    std::uint32_t _slot;
    std::uint32_t _generation;
};

// Generational reference to a Tracked-derived T. Copyable, never owning.
// IsValid() is a cheap check; Get() returns nullptr once the target is gone.
template <class T>
class Handle {
public:
    Handle() noexcept = default;
    Handle(T* target) noexcept { Reset(target); }  // NOLINT: implicit on purpose
    Handle(T& target) noexcept { Reset(&target); } // NOLINT

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) noexcept { Reset(other.Get()); } // NOLINT

    void Reset(T* target = nullptr) noexcept {
        static_assert(std::is_base_of_v<Tracked, T>, "Handle<T> needs T derived from Tracked");
        _target = target;
        _slot = target ? static_cast<const Tracked*>(target)->HandleSlot() : 0;
        _generation = target ? static_cast<const Tracked*>(target)->HandleGeneration() : 0;
    }

    [[nodiscard]] bool IsValid() const noexcept {
        return _target != nullptr && Tracked::IsAlive(_slot, _generation);
    }
    [[nodiscard]] T* Get() const noexcept { return IsValid() ? _target : nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }
    T* operator->() const noexcept {
        assert(IsValid() && "dereferenced an invalid Handle: check IsValid() first");
        return _target;
    }
    T& operator*() const noexcept {
        assert(IsValid() && "dereferenced an invalid Handle: check IsValid() first");
        return *_target;
    }
    friend bool operator==(const Handle& a, const Handle& b) noexcept {
        return a._slot == b._slot && a._generation == b._generation && a._target == b._target;
    }

private:
    T* _target = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

} // namespace Brindlecove::Core
