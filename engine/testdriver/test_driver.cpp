// SPDX-License-Identifier: MIT
#include "engine/testdriver/test_driver.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/testdriver/scene_lookup.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <poll.h>
#include <stdexcept>
#include <vector>
#include <typeinfo>
#include <unistd.h>

namespace Brindlecove::TestDriver {

namespace {

using Clock = std::chrono::steady_clock;

// A request line is small; a runaway writer must not grow the inbox forever.
constexpr std::size_t MaxLineBytes = 1 << 20;
// Measured on the steady clock from the moment the request is first handled, not in game time, so
// a wait still ends while the manual clock stands still.
constexpr double DefaultWaitTimeoutSeconds = 10.0;
// Seconds added per frame. An "advance" of 1 second without its own "step" is spread over about 20
// frames.
constexpr double DefaultAdvanceStep = 0.05;

// A missing key and a value of another type both give an empty string, so callers treat empty as
// "not given" and need no type checks of their own.
std::string Field(const Json& request, const char* key)
{
    const auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts integers and floating-point values. A number written as a string, such as "5", counts as
// absent and yields the fallback.
double Number(const Json& request, const char* key, double fallback)
{
    const auto it = request.find(key);
    return it != request.end() && it->is_number() ? it->get<double>() : fallback;
}

// Decides whether a "wait" is over. "equals" wins over "notEquals" when both are present; with
// neither, the value is judged by truthiness, so false, null, 0, "" and [] keep waiting while 3 or
// "x" ends it.
bool Matches(const Json& request, const Json& value)
{
    if (const auto it = request.find("equals"); it != request.end())
        return value == *it;
    if (const auto it = request.find("notEquals"); it != request.end())
        return value != *it;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_null())
        return false;
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string() || value.is_array() || value.is_object())
        return !value.empty();
    return true;
}

} // namespace

// What a request must remember between frames, since Handle runs again from the top for each frame
// the request stays at the head of the queue.
struct TestDriver::Pending {
    Json request;
    bool started = false;
    // Set when the request is first handled, not when it is queued, so time spent behind other
    // requests does not eat into its timeout.
    Clock::time_point startedAt{};
    // Base for counting "advance" frames; a key press sets it again to the frame in which the key
    // went down.
    std::uint64_t startFrame = 0;
    // Manual-clock seconds this "advance" has added so far, compared with the requested total.
    double advanced = 0.0;
    bool keyDown = false;
};

// For a polymorphic class, typeid on a reference names the runtime type, so a component seen
// through its base still reports its derived class. The namespace is then cut at the last "::",
// turning "A::B::Door" into "Door", which is the form "get" requests and RegisterField must use.
std::string ComponentTypeName(const Core::Component& component)
{
    const char* mangled = typeid(component).name();
    int status = 0;
    // With a null buffer the function allocates the result with malloc, so it must be released
    // with free, and only after it has been copied into name. On failure the mangled name is used
    // instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

// Walks from the object up to its root, putting each parent's name in front: Leaf, then
// Child/Leaf, then Root/Child/Leaf.
std::string ObjectPath(const Core::GameObject& object)
{
    std::string path = object.Name();
    for (const Core::GameObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent())
        path = parent->Name() + "/" + path;
    return path;
}

// Neither the engine nor the clock is owned; both must outlive the driver.
TestDriver::TestDriver(Core::Engine& engine, Core::ManualClock* manualClock)
    : _engine(engine), _manualClock(manualClock)
{
}

// Defined here because Pending is complete only in this file, and destroying the queue's
// unique_ptrs needs the complete type.
TestDriver::~TestDriver() = default;

// Registering a name again replaces the earlier function.
void TestDriver::RegisterAction(std::string name, Action fn) { _actions[std::move(name)] = std::move(fn); }

void TestDriver::RegisterQuery(std::string name, Action fn) { _queries[std::move(name)] = std::move(fn); }

// Component and field are joined into one key, for example "Door.open"; the "get" command builds
// its lookup key the same way, so the two must stay in step.
void TestDriver::RegisterField(std::string component, std::string field, FieldReader reader)
{
    _fields[component + "." + field] = std::move(reader);
}

void TestDriver::AttachStdio()
{
    _stdio = true;
    _writer = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // Standard output is usually fully buffered when it is a pipe. Without the flush a client
        // waiting for this answer could wait forever.
        std::fflush(stdout);
    };
    _writer(Json{{"event", "ready"}}.dump());
}

// Replaces whatever writer was set, but does not touch standard input; with this transport
// requests arrive through Feed.
void TestDriver::AttachWriter(Writer writer) { _writer = std::move(writer); }

// Blank lines are dropped without an answer. Parsing is told not to throw: malformed text becomes
// a discarded value that is queued like any other, so Handle reports the error in its proper turn.
void TestDriver::Feed(std::string_view line)
{
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return;
    auto pending = std::make_unique<Pending>();
    pending->request = Json::parse(line, nullptr, false);
    _queue.push_back(std::move(pending));
}

void TestDriver::ReadStdin()
{
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // The zero timeout keeps the frame from stalling, as read is reached only when it has
        // something to return. POLLHUP is accepted too, so that the end of input is noticed as
        // well as data.
        if (::poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP)) == 0)
            return;
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The test process is gone: nobody will ever tell us to quit, so
            // finish what it asked for and stop.
            _stdio = false;
            // Pump acts on this only once the queue is empty. The writer stays attached, so
            // requests already queued still get their answers.
            _inputClosed = true;
            return;
        }
        _inbox.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        // One read may hold several lines or just part of one. Complete lines are fed in order,
        // and a trailing fragment stays in the inbox until its newline arrives.
        while ((newline = _inbox.find('\n')) != std::string::npos) {
            // The view points into the inbox, so Feed must finish parsing before the erase below;
            // it keeps only the parsed JSON.
            Feed(std::string_view(_inbox).substr(0, newline));
            _inbox.erase(0, newline + 1);
        }
        // Complete lines are already gone here, so the limit measures only the unfinished one.
        if (_inbox.size() > MaxLineBytes)
            _inbox.clear();
    }
}

void TestDriver::Pump()
{
    if (_stdio)
        ReadStdin();
    while (!_queue.empty()) {
        // An unfinished request stays at the front and blocks those behind it until a later Pump.
        // This keeps answers in request order and lets a script rely on a wait before its next
        // command.
        if (!Handle(*_queue.front()))
            return;
        _queue.pop_front();
    }
    // Reached only with an empty queue, so a pending wait or advance runs to its end before the
    // engine is told to quit.
    if (_inputClosed)
        _engine.Quit();
}

// Without a writer the answer is dropped silently, though the request still counts as finished.
// The payload goes under "result" or "error" depending on ok.
void TestDriver::Answer(const Json& id, bool ok, const Json& resultOrError)
{
    if (!_writer)
        return;
    Json response{{"id", id}, {"ok", ok}};
    response[ok ? "result" : "error"] = resultOrError;
    _writer(response.dump());
}

namespace {

// Root names may repeat, so a root without the wanted child does not end the search. For "A/B"
// with two roots called A, the second is tried when the first has no B.
Core::GameObject* FindFromRoot(const std::vector<Core::Scene*>& scenes, std::string_view path)
{
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const Core::Scene* scene : scenes) {
        for (const auto& root : scene->RootObjects()) {
            if (root->Name() != rootName)
                continue;
            if (slash == std::string_view::npos)
                return root.get();
            if (Core::GameObject* found = root->FindChild(path.substr(slash + 1)))
                return found;
        }
    }
    return nullptr;
}

// Depth first, parents before children. It gathers each match instead of stopping at the first,
// because the caller must know whether the name is unique.
void CollectNamed(Core::GameObject& object, std::string_view name, std::vector<Core::GameObject*>& found)
{
    if (object.Name() == name)
        found.push_back(&object);
    for (const auto& child : object.Children())
        CollectNamed(*child, name, found);
}

} // namespace

// Only the one object the scene returns for the first part is searched for the rest, unlike
// ResolvePath, which goes on to other roots of the same name.
Core::GameObject* FindInScene(const Core::Scene& scene, std::string_view path)
{
    const auto slash = path.find('/');
    Core::GameObject* object = scene.FindObject(path.substr(0, slash));
    if (object != nullptr && slash != std::string_view::npos)
        object = object->FindChild(path.substr(slash + 1));
    return object;
}

// Ends in one of three ways: an object, an error alone when nothing matches, or an error with
// candidates when a bare name is shared. Find and HandlePointer tell the last two apart by whether
// candidates is empty.
Resolved ResolvePath(Core::Engine& engine, std::string_view path)
{
    Resolved resolved;
    if (path.empty()) {
        resolved.error = "empty path";
        return resolved;
    }
    // This is a local copy, so adding the kept-alive scene does not alter the engine's list. Being
    // last, it loses to a loaded scene when both have a matching root.
    auto scenes = engine.Scenes().LoadedScenes();
    scenes.push_back(&engine.Scenes().KeptAliveScene());
    if ((resolved.object = FindFromRoot(scenes, path)) != nullptr)
        return resolved;
    // A path with a slash is taken as exact and never falls back to the search by name.
    if (path.find('/') != std::string_view::npos) {
        resolved.error = "no object at path \"" + std::string(path) + "\"";
        return resolved;
    }
    // No root has this name, or it would have been returned above. A root therefore wins over
    // deeper objects of the same name without counting as ambiguous.
    std::vector<Core::GameObject*> named;
    for (const Core::Scene* scene : scenes)
        for (const auto& root : scene->RootObjects())
            CollectNamed(*root, path, named);
    if (named.size() == 1) {
        resolved.object = named.front();
        return resolved;
    }
    if (named.empty()) {
        resolved.error = "no object named \"" + std::string(path) + "\"";
        return resolved;
    }
    std::string list;
    for (const Core::GameObject* object : named) {
        resolved.candidates.push_back(ObjectPath(*object));
        list += (list.empty() ? "" : ", ") + resolved.candidates.back();
    }
    resolved.error = "ambiguous name \"" + std::string(path) + "\": " + std::to_string(named.size()) +
                     " objects have it (" + list + "); give the full path";
    return resolved;
}

// "name" takes precedence and goes straight to the engine; "path" goes through ResolvePath. No
// match returns null for the caller to report, while an ambiguous name throws, so that Handle's
// catch sends the list of candidates.
Core::GameObject* TestDriver::Find(const Json& request) const
{
    if (const std::string name = Field(request, "name"); !name.empty())
        return _engine.FindObject(name);
    const std::string path = Field(request, "path");
    if (path.empty())
        return nullptr;
    const Resolved resolved = ResolvePath(_engine, path);
    if (!resolved.candidates.empty())
        throw std::invalid_argument(resolved.error);
    return resolved.object;
}

// Runs at least twice for one press: the first call sends "down" and keeps the request queued, a
// later one sends "up" and answers. If "down" is refused, the request ends there and no "up"
// follows.
bool TestDriver::HandlePress(Pending& pending, const Json& id)
{
    Json step = pending.request;
    if (!pending.keyDown) {
        step["phase"] = "down";
        if (!_keyHook(step)) {
            Answer(id, false, "key not handled: " + pending.request.dump());
            return true;
        }
        pending.keyDown = true;
        pending.startFrame = _engine.FrameCount();
        return false;
    }
    // Released in a later frame than it went down, so every system that polls
    // the keyboard once per frame sees it held for at least one frame.
    if (_engine.FrameCount() == pending.startFrame)
        return false;
    step["phase"] = "up";
    if (_keyHook(step))
        Answer(id, true, true);
    else
        Answer(id, false, "key not handled: " + pending.request.dump());
    return true;
}

// Works on a copy, so the hook gets full paths while error texts quote the request as sent. Values
// that are not strings pass through unchanged, and the first name that fails to resolve ends the
// request before the hook runs.
void TestDriver::HandlePointer(const Json& request, const Json& id)
{
    Json resolvedRequest = request;
    for (const char* key : {"path", "from", "to"}) {
        const auto it = request.find(key);
        if (it == request.end() || !it->is_string())
            continue;
        const Resolved resolved = ResolvePath(_engine, it->get<std::string>());
        if (resolved.object == nullptr) {
            // This error is an object, not plain text: it carries the offending key with its
            // value, plus the candidates if the name was ambiguous.
            Json error{{"error", resolved.error}, {key, *it}};
            if (!resolved.candidates.empty())
                error["candidates"] = resolved.candidates;
            Answer(id, false, error);
            return;
        }
        resolvedRequest[key] = ObjectPath(*resolved.object);
    }
    if (_pointerHook(resolvedRequest))
        Answer(id, true, true);
    else
        Answer(id, false, "pointer not handled: " + request.dump());
}

Json TestDriver::Describe(Core::GameObject& object) const
{
    Json components = Json::array();
    for (const auto& component : object.Components())
        components.push_back(ComponentTypeName(*component));
    Json children = Json::array();
    for (const auto& child : object.Children())
        children.push_back(child->Name());
    Json description{{"name", object.Name()},
                     {"path", ObjectPath(object)},
                     {"tag", object.Tag()},
                     {"scene", object.GetScene().Name()},
                     {"activeSelf", object.ActiveSelf()},
                     {"activeInHierarchy", object.ActiveInHierarchy()},
                     {"components", std::move(components)},
                     {"children", std::move(children)}};
    // Where it stands in the world (x, y) and its own turn (degrees), so a
    // test can drag round a dial or along a rail from the object itself.
    const Core::Vec2 at = object.GetTransform().Position();
    description["position"] = {at.x, at.y};
    description["rotation"] = object.GetTransform().LocalRotation();
    // The "text" key is left out when no reader is set or the reader finds none, so its absence
    // differs from an empty text.
    if (_textReader)
        if (auto text = _textReader(object))
            description["text"] = *text;
    return description;
}

// "query" is preferred and "name" is the fallback. An unknown name throws, which makes a "wait" on
// it fail at once instead of running into its timeout.
Json TestDriver::RunQuery(const Json& request) const
{
    const std::string name = Field(request, "query").empty() ? Field(request, "name") : Field(request, "query");
    const auto it = _queries.find(name);
    if (it == _queries.end())
        throw std::invalid_argument("unknown query \"" + name + "\"");
    const auto args = request.find("args");
    return it->second(args != request.end() ? *args : Json::object());
}

// Branches that need more frames return false; the others answer and fall through to the final
// return. Since a kept request comes through here again, whatever must happen once has to be
// guarded by state in Pending.
bool TestDriver::Handle(Pending& pending)
{
    const Json& request = pending.request;
    // Also catches lines that failed to parse. No id can be read from them, so the answer carries
    // a null id.
    if (!request.is_object()) {
        Answer(nullptr, false, "not a JSON object");
        return true;
    }
    const Json id = request.contains("id") ? request["id"] : Json();
    const std::string cmd = Field(request, "cmd");
    try {
        if (!pending.started) {
            pending.started = true;
            pending.startedAt = Clock::now();
            pending.startFrame = _engine.FrameCount();
        }
        if (cmd == "ping") {
            Answer(id, true, {{"frame", _engine.FrameCount()}, {"time", _engine.UnscaledTime()}});
        } else if (cmd == "find") {
            Core::GameObject* object = Find(request);
            if (object == nullptr)
                Answer(id, false, "no object " + request.dump());
            else
                Answer(id, true, Describe(*object));
        } else if (cmd == "get") {
            Core::GameObject* object = Find(request);
            const std::string component = Field(request, "component");
            const auto reader = _fields.find(component + "." + Field(request, "field"));
            if (object == nullptr) {
                Answer(id, false, "no object " + request.dump());
            } else if (reader == _fields.end()) {
                Answer(id, false, "no reader for " + component + "." + Field(request, "field"));
            } else {
                // The first component of the type answers; further ones of the same type on the
                // object are not reachable through "get".
                for (const auto& c : object->Components()) {
                    if (ComponentTypeName(*c) == component) {
                        Answer(id, true, reader->second(*c));
                        return true;
                    }
                }
                Answer(id, false, "no component " + component + " on " + ObjectPath(*object));
            }
        } else if (cmd == "text") {
            Core::GameObject* object = Find(request);
            std::optional<std::string> text;
            if (object != nullptr && _textReader)
                text = _textReader(*object);
            if (text)
                Answer(id, true, *text);
            else
                Answer(id, false, "no text on " + request.dump());
        } else if (cmd == "action") {
            const std::string name = Field(request, "name");
            const auto it = _actions.find(name);
            if (it == _actions.end()) {
                Answer(id, false, "unknown action \"" + name + "\"");
            } else {
                const auto args = request.find("args");
                Answer(id, true, it->second(args != request.end() ? *args : Json::object()));
            }
        } else if (cmd == "query") {
            Answer(id, true, RunQuery(request));
        } else if (cmd == "wait") {
            // Time only moves here when the test asks for it ("step" seconds a frame).
            const double step = Number(request, "step", 0.0);
            // Evaluated before the timeout check, so a value that matches in the very frame the
            // time runs out still succeeds.
            const Json value = RunQuery(request);
            if (Matches(request, value)) {
                Answer(id, true, value);
                return true;
            }
            const double timeout = Number(request, "timeout", DefaultWaitTimeoutSeconds);
            if (std::chrono::duration<double>(Clock::now() - pending.startedAt).count() > timeout) {
                Answer(id, false, Json{{"timeout", timeout}, {"last", value}});
                return true;
            }
            // Time moves after the check, so the game runs a frame with the new time before the
            // query is read again.
            if (step > 0.0 && _manualClock != nullptr)
                _manualClock->Advance(step);
            return false;
        } else if (cmd == "advance") {
            if (request.contains("frames")) {
                const auto frames = static_cast<std::uint64_t>(Number(request, "frames", 1));
                // Started at frame 100 with "frames" 3, this holds until frame 103. The manual
                // clock is not moved here, and "seconds" is ignored when "frames" is present.
                if (_engine.FrameCount() - pending.startFrame < frames)
                    return false;
                Answer(id, true, {{"frame", _engine.FrameCount()}});
                return true;
            }
            if (_manualClock == nullptr) {
                Answer(id, false, "advance by seconds needs the manual clock (--manual-clock)");
                return true;
            }
            const double seconds = Number(request, "seconds", 0.0);
            const double step = Number(request, "step", DefaultAdvanceStep);
            // The tolerance absorbs rounding in the running sum, which could otherwise cost an
            // extra frame for a tiny remainder. The check comes before the next step, so the
            // answer is sent only on a Pump after the last one.
            if (pending.advanced + 1e-9 >= seconds) {
                Answer(id, true, {{"time", _engine.UnscaledTime()}});
                return true;
            }
            // The last step is shortened to land on the total: 0.12 seconds at 0.05 goes 0.05,
            // 0.05, 0.02.
            const double next = std::min(step, seconds - pending.advanced);
            _manualClock->Advance(next);
            pending.advanced += next;
            return false;
        } else if (cmd == "key" || cmd == "input" || cmd == "pointer") {
            const InputHook& hook = cmd == "key" ? _keyHook : cmd == "input" ? _inputHook : _pointerHook;
            // A "key" with no phase, or with "press", takes the two-step route; an explicit "down"
            // or "up" goes directly to the hook, leaving the client to release the key.
            if (!hook)
                Answer(id, false, "no " + cmd + " hook in this build");
            else if (cmd == "key" && (!request.contains("phase") || Field(request, "phase") == "press"))
                return HandlePress(pending, id);
            else if (cmd == "pointer")
                HandlePointer(request, id);
            else if (hook(request))
                Answer(id, true, true);
            else
                Answer(id, false, cmd + " not handled: " + request.dump());
        } else if (cmd == "screenshot") {
            const std::string path = Field(request, "path");
            if (!_screenshotHook)
                Answer(id, false, "no screenshot hook in this build (headless?)");
            else if (path.empty() || !_screenshotHook(path))
                Answer(id, false, "screenshot failed: " + path);
            else
                Answer(id, true, path);
        } else if (cmd == "quit") {
            // Answered before quitting, so the client has its reply before shutdown begins.
            Answer(id, true, true);
            _engine.Quit();
        } else {
            Answer(id, false, "unknown cmd \"" + cmd + "\"");
        }
    } catch (const std::exception& error) {
        // A throw from a lookup, query, action, reader or hook becomes an error answer, and the
        // request then counts as finished, so one failing command does not block the queue.
        Answer(id, false, error.what());
    }
    return true;
}

} // namespace Brindlecove::TestDriver
