// SPDX-License-Identifier: MIT
#pragma once

// Forward declarations of the engine core, for headers that only point at it.
namespace Brindlecove::Core {
class Tracked;
template <class T> class Handle;
class Subscription;
template <class... Args> class Event;
class Transform;
class GameObject;
class Component;
class Scene;
class SceneManager;
class Engine;
class Clock;
class RealClock;
class ManualClock;
class Sequence;
class SequenceHandle;
template <class T> class Task;
class Preferences;
struct Vec2;
struct Color;
} // namespace Brindlecove::Core
