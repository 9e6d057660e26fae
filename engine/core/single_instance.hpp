// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Core {

// Base of components that exist once per process: the first to wake becomes
// Instance(); a later one destroys its object at once (or only itself with
// DestroysObject() false) and none of its OnInstance* hooks ever run, so its
// cleanup never touches the registered instance's state.
//
//   class NetworkManager final : public SingleInstance<NetworkManager> { ... };
template <class T>
class SingleInstance : public Component {
public:
    // The registered instance, or nullptr.
    [[nodiscard]] static T* Instance() noexcept { return _instance; }
    [[nodiscard]] bool IsInstance() const noexcept { return _instance == this; }

protected:
    // Awake of the registered instance only.
    virtual void OnInstanceAwake() {}
    // OnDestroy of the registered instance only, before Instance() is cleared.
    virtual void OnInstanceDestroy() {}
    // Whether a duplicate takes its whole object with it (the usual case).
    [[nodiscard]] virtual bool DestroysObject() const noexcept { return true; }

    void Awake() final {
        if (_instance != nullptr && _instance != this) {
            if (DestroysObject()) {
                GetGameObject().Destroy();
            } else {
                Destroy();
            }
            return;
        }
        _instance = static_cast<T*>(this);
        OnInstanceAwake();
    }
    void OnDestroy() final {
        if (_instance != this) return;
        OnInstanceDestroy();
        _instance = nullptr;
    }

private:
    static inline T* _instance = nullptr;
};

} // namespace Brindlecove::Core
