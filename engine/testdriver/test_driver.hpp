// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.hpp"

namespace Brindlecove::Core {
class Engine;
class ManualClock;
class GameObject;
class Component;
} // namespace Brindlecove::Core

namespace Brindlecove::TestDriver {

using Json = nlohmann::json;

// A control channel through which a test process drives a running game:
// one JSON object per line in, one JSON object per line out (protocol in
// docs/test-driver.md). Requests are handled in order on the main thread,
// once per frame; a "wait" or "advance" holds the queue until it finishes.
// The engine core knows nothing of it; the game registers its own actions,
// queries and component fields, and the platform layers fill the hooks.
class TestDriver {
public:
    using Action = std::function<Json(const Json& args)>;
    using FieldReader = std::function<Json(Core::Component& component)>;
    using TextReader = std::function<std::optional<std::string>(Core::GameObject& object)>;
    using InputHook = std::function<bool(const Json& request)>;
    using ScreenshotHook = std::function<bool(const std::string& path)>;
    using Writer = std::function<void(std::string_view line)>;

    // manualClock: the clock the engine runs on when time moves only when
    // told to ("advance" with seconds); nullptr for real time.
    explicit TestDriver(Core::Engine& engine, Core::ManualClock* manualClock = nullptr);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // "action": runs fn(args) and answers its result.
    void RegisterAction(std::string name, Action fn);
    // "query" and "wait": a value read fresh each time it is asked for.
    void RegisterQuery(std::string name, Action fn);
    // "get": component type (unqualified class name) and field.
    void RegisterField(std::string component, std::string field, FieldReader reader);
    void SetTextReader(TextReader reader) { _textReader = std::move(reader); }
    // "key", "input" (an input action), "pointer" (click, drag): true when handled.
    // The key hook sees only "down" and "up": a "press" is held down for one
    // whole frame by the driver. The pointer hook sees full object paths.
    void SetKeyHook(InputHook hook) { _keyHook = std::move(hook); }
    void SetInputActionHook(InputHook hook) { _inputHook = std::move(hook); }
    void SetPointerHook(InputHook hook) { _pointerHook = std::move(hook); }
    void SetScreenshotHook(ScreenshotHook hook) { _screenshotHook = std::move(hook); }

    // Reads requests from standard input without blocking and answers on
    // standard output; at the end of standard input it answers what is
    // queued and quits the engine, so a client whose test died stops by
    // itself. Says {"event":"ready"} once.
    void AttachStdio();
    // Another transport (tests of the driver itself): lines go to `writer`.
    void AttachWriter(Writer writer);
    // Queues one request line as if it had been read.
    void Feed(std::string_view line);

    // Reads what arrived, answers what it can; call once per frame.
    void Pump();

    [[nodiscard]] std::size_t PendingRequests() const noexcept { return _queue.size(); }

private:
    struct Pending;

    void ReadStdin();
    // True when the request finished (answered), false to keep it for a later frame.
    bool Handle(Pending& request);
    void Answer(const Json& id, bool ok, const Json& resultOrError);
    [[nodiscard]] Core::GameObject* Find(const Json& request) const;
    // "key" with phase "press": down through the hook now, up a frame later.
    bool HandlePress(Pending& pending, const Json& id);
    // "pointer": its "path", "from" and "to" names resolved to full paths first.
    void HandlePointer(const Json& request, const Json& id);
    [[nodiscard]] Json Describe(Core::GameObject& object) const;
    [[nodiscard]] Json RunQuery(const Json& request) const;

    Core::Engine& _engine;
    Core::ManualClock* _manualClock;
    std::map<std::string, Action, std::less<>> _actions;
    std::map<std::string, Action, std::less<>> _queries;
    std::map<std::string, FieldReader, std::less<>> _fields;
    TextReader _textReader;
    InputHook _keyHook, _inputHook, _pointerHook;
    ScreenshotHook _screenshotHook;
    Writer _writer;
    bool _stdio = false;
    bool _inputClosed = false;
    std::string _inbox;
    std::deque<std::unique_ptr<Pending>> _queue;
};

// Where a "path" led: the object, or why none (no match, or a bare name that
// several objects share, listed by full path so the caller can pick one).
struct Resolved {
    Core::GameObject* object = nullptr;
    std::vector<std::string> candidates;
    std::string error;
};

// "Root/Child/Leaf" from a scene root (kept-alive objects included) first;
// a bare name only when exactly one object in the loaded scenes has it.
[[nodiscard]] Resolved ResolvePath(Core::Engine& engine, std::string_view path);

// The unqualified, demangled class name of a component ("NetworkManager").
[[nodiscard]] std::string ComponentTypeName(const Core::Component& component);
// "Root/Child/Leaf" from the scene root down.
[[nodiscard]] std::string ObjectPath(const Core::GameObject& object);

} // namespace Brindlecove::TestDriver
