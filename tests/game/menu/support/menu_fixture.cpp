// SPDX-License-Identifier: MIT
#include "tests/game/menu/support/menu_fixture.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/menu/main/main_scene.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/preferences.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/services/detect_first_open.hpp"
#include "game/services/localization/locale_metadata.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/lobby_state.hpp"
#include "server/host/server_host.hpp"

namespace Brindlecove::TestSupport {

namespace {

// Both hosts of a RealServer take their settings from here and differ only in role.
Server::ServerSettings Settings(Server::Role role)
{
    Server::ServerSettings settings;
    settings.role = role;
    settings.listenAddress = "127.0.0.1";
    // Port 0 asks the system for any free port, so the two hosts, and test programs running side
    // by side, do not collide. The real address therefore has to be read from the host.
    settings.port = 0;
    settings.metricsPort = std::nullopt;
    return settings;
}

} // namespace

// The work sits in the initialiser of a static local, so it runs once per process however many
// clients are made. Later clients share the same preferences file, and a value stored by one test
// can be seen by the next.
void PrepareMenuEnvironment()
{
    static const bool prepared = [] {
        // The process id keeps test programs that run at the same time out of each other's
        // preferences.
        const auto dir = std::filesystem::temp_directory_path() / ("bc-menu-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", dir.string().c_str(), 1);
        Core::Preferences::SetDevicePath(dir / "preferences.json");
        (void)Localization::LoadLocalization(std::filesystem::path(BC_CONTENT_DIR) / "localization");
        return true;
    }();
    (void)prepared;
}

// The two hosts share one in-memory cluster, which is how the matchmaker and the game server know
// of each other without an outside service. The game host is started first, and the destructor
// stops them in reverse.
RealServer::RealServer()
    : _cluster(Server::MakeInMemoryCluster()),
      _game(std::make_unique<Server::ServerHost>(Settings(Server::Role::Game), _cluster)),
      _matchmaker(std::make_unique<Server::ServerHost>(Settings(Server::Role::Matchmaker), _cluster))
{
    _game->Start();
    _matchmaker->Start();
}

RealServer::~RealServer()
{
    _matchmaker->Stop();
    _game->Stop();
}

// Clients are given only the matchmaker's address.
std::string RealServer::Endpoint() const { return _matchmaker->Endpoint(); }

LobbyPeer::LobbyPeer(const std::string& endpoint, std::string peerName) : name(std::move(peerName)), client(endpoint) {}

// The callback stores the room in this object, so the peer must stay in place until it has run.
// The wait goes on past the join itself until the first state has arrived, because State is of no
// use before that.
void LobbyPeer::Create(ClientHarness& harness)
{
    client.Create("lobby", {{"name", name}, {"defaultFirstPlayer", "OldDog"}, {"platform", "Android"}},
                  [] { return std::make_unique<Schema::LobbyState>(); },
                  [this](Rooms::JoinResult r) { lobby = r.room; });
    harness.PumpUntil([this] { return lobby && lobby->HasState(); });
}

void LobbyPeer::Join(ClientHarness& harness, const std::string& code)
{
    // Dropping the old room first keeps the wait below from being satisfied by a lobby joined
    // earlier.
    lobby.reset();
    client.JoinById(code, {{"name", name}, {"platform", "Android"}},
                    [] { return std::make_unique<Schema::LobbyState>(); },
                    [this](Rooms::JoinResult r) { lobby = r.room; });
    harness.PumpUntil([this] { return lobby && lobby->HasState(); });
}

void LobbyPeer::Leave(ClientHarness& harness)
{
    if (!lobby)
        return;
    lobby->Leave(true);
    // The room is released only after it reports itself closed, since the condition still reads
    // it.
    harness.PumpUntil([this] { return !lobby->IsOpen(); });
    lobby.reset();
}

// Needs a joined lobby. The frames pumped afterwards give the message time to travel before the
// caller goes on.
void LobbyPeer::Send(ClientHarness& harness, const std::string& message, Rooms::Payload payload)
{
    lobby->Send(message, payload);
    harness.PumpFrames(3);
}

Schema::LobbyState* LobbyPeer::State() const { return lobby ? lobby->StateAs<Schema::LobbyState>() : nullptr; }

// The order is fixed: preferences must point to the test directory before anything reads them, and
// input, modals and the first-open key must be ready before the main scene loads.
MenuClient::MenuClient(const std::string& endpoint, bool firstOpen)
{
    PrepareMenuEnvironment();
    Core::Engine& engine = harness.GetEngine();
    // Without SDL, input comes from the calls that this class makes itself.
    input = std::make_unique<Input::InputRuntime>(engine, Input::InputRuntime::Options{.useSdl = false});
    // One unit is 100 pixels, with the origin in the middle of a 1920x1080 screen and y flipped:
    // (1060, 440) becomes (1, 1). WorldToScreen must stay the exact inverse, or clicks miss their
    // objects.
    input->Pointers().SetScreenToWorld([](Core::Vec2 s) { return Core::Vec2{(s.x - 960.0f) / 100.0f, (540.0f - s.y) / 100.0f}; });
    // The record outlives a single client, so it is cleared both here and in the destructor.
    UI::ModalManager::ClearRecord();
    auto& modals = engine.CreateObject("Modals");
    modals.AddComponent<UI::ModalManager>();
    modals.KeepAlive();
    engine.CreateObject("SequenceRunner").AddComponent<SequenceRunner>().GetGameObject().KeepAlive();
    // As the detector finds the key when the run starts.
    if (firstOpen)
        Core::Preferences::Device().DeleteKey(Utils::DetectFirstOpen::FirstOpenKey);
    else
        Core::Preferences::Device().SetInt(Utils::DetectFirstOpen::FirstOpenKey, 1);
    (void)Utils::DetectFirstOpen::GetOrCreate();
    Content::MainSceneSettings settings;
    settings.matchmakerEndpoints = {endpoint};
    Content::RegisterMainScene(engine.Scenes(), settings);
    engine.Scenes().LoadScene(Content::MainSceneName);
    harness.PumpFrames(2);
}

// Leaves the lobby first and pumps frames so that the departure can be carried out while the
// engine still runs.
MenuClient::~MenuClient()
{
    auto leave = Matchmaker::MatchmakerManager::Leave();
    harness.PumpFrames(3);
    UI::ModalManager::ClearRecord();
    // Input actions of the scenes (the main menu, a test's level with its
    // in-game menu) must go before the input system does.
    std::vector<std::string> loaded;
    // The names are copied first, so that unloading does not change the list while it is being
    // walked.
    for (const Core::Scene* scene : harness.GetEngine().Scenes().LoadedScenes())
        loaded.push_back(scene->Name());
    for (const std::string& name : loaded)
        harness.GetEngine().Scenes().UnloadScene(name);
    harness.PumpFrames(1);
}

// Only the first slash splits the path: for "a/b/c" the engine looks up "a" and FindChild gets
// "b/c". The result is null when either part is not found.
Core::GameObject* MenuClient::Find(const std::string& path) const
{
    const auto slash = path.find('/');
    Core::GameObject* first = harness.GetEngine().FindObject(path.substr(0, slash));
    if (first == nullptr || slash == std::string::npos)
        return first;
    return first->FindChild(path.substr(slash + 1));
}

// Gives an empty string when there is no menu or no visible screen, so callers can compare names
// without a null check.
std::string MenuClient::VisibleScreen() const
{
    MainMenuHandler* menu = MainMenuHandler::Instance();
    Core::GameObject* screen = menu ? menu->VisibleScreen() : nullptr;
    return screen ? screen->Name() : std::string();
}

Core::Vec2 MenuClient::WorldToScreen(Core::Vec2 world) { return {world.x * 100.0f + 960.0f, 540.0f - world.y * 100.0f}; }

// Only the object's position is passed on, so what responds depends on what lies at that point.
// Each click starts 0.1 after the last recorded time and releases 0.05 later, which keeps the
// events in order.
void MenuClient::Click(Core::GameObject& object)
{
    const Core::Vec2 screen = WorldToScreen(object.GetTransform().Position());
    auto& pointers = input->Pointers();
    _time += 0.1;
    pointers.PointerMove(Input::kMousePointerId, screen, _time);
    pointers.PointerDown(Input::kMousePointerId, screen, Input::PointerButton::Left, _time);
    pointers.PointerUp(Input::kMousePointerId, screen, Input::PointerButton::Left, _time + 0.05);
    harness.PumpFrames(1);
}

// The position is reported both as a pointer event and as mouse controls, under the same time, so
// that readers of either one agree.
void MenuClient::Hover(Core::GameObject& object)
{
    _time += 0.1;
    input->Pointers().PointerMove(Input::kMousePointerId, WorldToScreen(object.GetTransform().Position()), _time);
    input->System().SetControl(Input::MouseControlId(Input::MouseControl::PositionX),
                               WorldToScreen(object.GetTransform().Position()).x, _time);
    input->System().SetControl(Input::MouseControlId(Input::MouseControl::PositionY),
                               WorldToScreen(object.GetTransform().Position()).y, _time);
    harness.PumpFrames(1);
}

void MenuClient::Click(const std::string& path)
{
    Core::GameObject* object = Find(path);
    // Throwing with the path makes a mistyped or missing object show up by name in the test's
    // failure.
    if (object == nullptr)
        throw std::runtime_error("nothing to click at " + path);
    Click(*object);
}

void MenuClient::Press(int key)
{
    auto& system = input->System();
    const auto k = static_cast<Input::Key>(key);
    // A frame runs between press and release, so that code polling once per frame sees the key
    // held down.
    system.SetKey(k, true, harness.GetEngine().UnscaledTime());
    harness.PumpFrames(1);
    system.SetKey(k, false, harness.GetEngine().UnscaledTime());
    harness.PumpFrames(1);
}

void MenuClient::Type(const std::string& text)
{
    using Input::Key;
    for (char c : text) {
        Key key = Key::None;
        // Relies on the letter keys following one another in the enum: 'c' becomes Key::A + 2.
        // Capitals give the same key, without Shift.
        if (c >= 'a' && c <= 'z')
            key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        else if (c >= '0' && c <= '9')
            key = static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
        else if (c == ' ')
            key = Key::Space;
        else if (c == '-')
            key = Key::Minus;
        // Characters with no mapping are skipped silently.
        if (key != Key::None)
            Press(static_cast<int>(key));
    }
}

void MenuClient::Wait(double seconds)
{
    constexpr double frame = 1.0 / 60.0;
    // The last step is shortened to fit the remainder. The small tolerance absorbs rounding: 0.35
    // seconds is 21 frames, and without it a tiny leftover could add another.
    for (double passed = 0.0; passed + 1e-9 < seconds; passed += frame)
        harness.Advance(std::min(frame, seconds - passed));
}

bool MenuClient::WaitInLobby()
{
    // Being in the lobby is not enough, because callers go on to use its state as well. The result
    // is false if the wait gives up.
    return harness.PumpUntil([] { return Matchmaker::MatchmakerManager::IsInLobby() && Matchmaker::MatchmakerManager::State(); });
}

} // namespace Brindlecove::TestSupport
