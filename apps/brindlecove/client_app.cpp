// SPDX-License-Identifier: MIT
#include "apps/brindlecove/client_app.hpp"

#include "apps/brindlecove/driver_bindings.hpp"
#include "apps/brindlecove/driver_input.hpp"
#include "apps/brindlecove/embedded_server.hpp"
#include "apps/brindlecove/game_scenes.hpp"
#include "apps/brindlecove/window_wiring.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/effects_audio.hpp"
#include "engine/audio/sound_manager.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/preferences.hpp"
#include "engine/core/scene.hpp"
#include "engine/diagnostics/build_info.hpp"
#include "engine/diagnostics/crash_guard.hpp"
#include "engine/platform/platform.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/render/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/pointer/gamepad_pointer.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/modals/modal_texts.hpp"
#include "game/network/client_settings.hpp"
#include "game/network/net_log.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/localization/locale_metadata.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "rooms/client/client.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace Brindlecove::App {

namespace {

constexpr const char* MenuScene = "Main";
constexpr const char* LocalizationFolder = BC_CONTENT_DIR "/localization";
// Endpoints a player configured on this device (comma-separated).
constexpr const char* EndpointsPreference = "MatchmakerEndpoints";
// A PEM file of CA certificates wss servers may also be signed by.
constexpr const char* TrustedCertificatesPreference = "TrustedCertificatesFile";
// A frame never spins faster than this: the game needs no more than 60 fps
// and a headless client must not take a whole core.
constexpr auto MinimumFrame = std::chrono::milliseconds(1);
constexpr auto WindowFrame = std::chrono::microseconds(16600);

// Ctrl-C or a service manager's stop: leave the rooms with consent, then exit.
volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) { g_stopSignal = signal; }

} // namespace

struct ClientApp::Impl {
    AppOptions options;
    Core::RealClock realClock;
    Core::ManualClock manualClock;
    std::unique_ptr<Core::Engine> engine;
    std::unique_ptr<TestDriver::TestDriver> driver;
    std::unique_ptr<LocalServerKeeper> localServer;
    std::unique_ptr<Core::PlatformLog::SinkOverride> logSink;
    std::unique_ptr<Render::Window> window;
    std::unique_ptr<Render::Renderer> renderer;
    std::unique_ptr<Render::ImageStore> images;
    std::unique_ptr<Render::FontLibrary> fonts;
    std::unique_ptr<Render::RenderSystem> renderSystem;
    std::unique_ptr<Input::InputRuntime> input;
    std::unique_ptr<WindowWiring> windowWiring;
    std::unique_ptr<Audio::AudioDevice> audio;
    std::unique_ptr<Audio::EffectsAudio> effectsAudio;
    std::unique_ptr<GameFlow> flow;
    std::vector<Core::Subscription> hooks;
    std::vector<std::string> endpoints;
    // The last line a crashed previous run left, shown once on the main menu.
    std::optional<std::string> previousCrash;

    explicit Impl(AppOptions o) : options(std::move(o)) {}

    void ChooseEndpoints()
    {
        std::optional<std::string> preference;
        if (Core::Preferences::Device().HasKey(EndpointsPreference))
            preference = Core::Preferences::Device().GetString(EndpointsPreference);
        endpoints = Matchmaker::MatchmakerManager::EndpointsFromSettings(options.matchmakerEndpoints, preference);
        const std::string local = "ws://127.0.0.1:" + std::to_string(options.localServerPort);
        // The embedded server only stands in for the default endpoint.
        if (endpoints.size() == 1 && endpoints.front() == Matchmaker::MatchmakerManager::DefaultEndpoint)
            endpoints.front() = local;
        if (endpoints.size() == 1 && endpoints.front() == local && options.embeddedServer)
            localServer = std::make_unique<LocalServerKeeper>(options.localServerPort, options.autostart);
    }

    // False, said on stderr, for a file that holds no certificate: a player
    // who named one means it, and the servers would fail verification later.
    bool TrustCertificates()
    {
        std::optional<std::string> file = options.trustedCertificates;
        if (!file && Core::Preferences::Device().HasKey(TrustedCertificatesPreference))
            file = Core::Preferences::Device().GetString(TrustedCertificatesPreference);
        if (!file || file->empty())
            return true;
        try {
            Network::TrustCertificatesFrom(*file);
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "brindlecove: %s\n", error.what());
            return false;
        }
        Logger::Info("wss servers may also be signed by the certificates of " + *file);
        return true;
    }

    void BuildPersistentObjects()
    {
        auto& modals = engine->CreateObject("Modals");
        modals.AddComponent<UI::ModalManager>();
        modals.KeepAlive();
        engine->CreateObject("SequenceRunner").AddComponent<SequenceRunner>().GetGameObject().KeepAlive();
        auto& player = engine->CreateObject("Player").AddComponent<Player>();
        if (options.playerName)
            player.name = options.playerName;
        auto& network = engine->CreateObject("NetworkManager").AddComponent<Network::NetworkManager>();
        // Without an address of its own the shortcut meets on the local game server.
        network.autostartEndpoint = options.autostartEndpoint.value_or(
            "ws://127.0.0.1:" + std::to_string(LocalGamePort(options.localServerPort)));
        if (options.autostartRoomId)
            network.autostartRoomId = *options.autostartRoomId;
        if (options.autostartDetective)
            network.autostartDetective = *options.autostartDetective;
        flow = std::make_unique<GameFlow>(*engine, player);
        BuildGamepadPointer();
    }

    // A gamepad's pointer over every scene, with its ring on top of all.
    void BuildGamepadPointer()
    {
        auto& object = engine->CreateObject("GamepadPointer");
        object.KeepAlive();
        auto& pad = object.AddComponent<GamepadPointer>();
        auto& ringObject = object.CreateChild("Ring");
        auto& ring = ringObject.AddComponent<Render::ShapeRenderer>();
        ring.shape = Render::ShapeKind::Ellipse;
        ring.size = {0.55f, 0.55f};
        ring.filled = false;
        ring.outlineWidth = 0.08f;
        ring.outlineColor = Render::ColorFromBytes(244, 200, 110);
        ring.sortingLayer = 5000;
        pad.ring = Core::Handle<Render::ShapeRenderer>(&ring);
        if (renderSystem) {
            pad.screenToWorld = [this](Core::Vec2 screen) { return renderSystem->ScreenToWorld(screen); };
            pad.screenSize = [this] {
                const auto size = renderSystem->GetRenderer().OutputSize();
                return Core::Vec2{static_cast<float>(size.width), static_cast<float>(size.height)};
            };
        }
    }

    void RegisterScenes()
    {
        GameSceneSettings settings;
        settings.matchmakerEndpoints = endpoints;
        if (localServer)
            settings.ensureLocalServer = [keeper = localServer.get()] { return keeper->EnsureServed(); };
        settings.supportContactAddress = options.supportContact.value_or("");
        RegisterGameScenes(engine->Scenes(), settings);
    }

    // Before any scene is built: every sound source plays on this device. A
    // machine without a sound card gets a silent one (said once in the log).
    void OpenAudio()
    {
        audio = Audio::AudioDevice::Open();
        Audio::AudioDevice::SetShared(audio.get());
        // The saved volumes hold before any scene plays a note (a menu's own
        // sound manager wakes with its scene, after the tune may have started).
        const Audio::SoundManager savedVolumes(*audio);
        // Effect sequences play their sounds here (a level adds its clips);
        // without it every sound entry is silent and lasts no time at all.
        effectsAudio = std::make_unique<Audio::EffectsAudio>(*audio);
        effectsAudio->AddClips(Audio::ClipFolder(*audio, std::filesystem::path(BC_CONTENT_DIR) / "audio/ui"));
        effectsAudio->Install();
    }

    void LoadTranslations()
    {
        for (const std::string& problem : Localization::LoadLocalization(LocalizationFolder))
            Logger::Warn("Translations: " + problem);
    }

    void OpenWindow()
    {
        if (options.headless)
            return;
        try {
            Render::WindowSettings settings;
            settings.width = options.windowWidth.value_or(settings.width);
            settings.height = options.windowHeight.value_or(settings.height);
            settings.x = options.windowX;
            settings.y = options.windowY;
            window = std::make_unique<Render::Window>(settings);
            renderer = Render::Renderer::CreateForWindow(*window);
        } catch (const std::exception& error) {
            Logger::Warn(std::string("No window could be opened, running headless: ") + error.what());
            window.reset();
            renderer.reset();
            options.headless = true;
            return;
        }
        images = std::make_unique<Render::ImageStore>(*renderer, BC_CONTENT_DIR);
        fonts = std::make_unique<Render::FontLibrary>();
        renderSystem = std::make_unique<Render::RenderSystem>(*engine, *renderer, *images, *fonts);
        renderSystem->letterboxColor = Render::ColorFromBytes(24, 22, 30);
    }

    // Keys, mouse, touch and pads; a headless client has no SDL events to
    // read (closing the window quits through the SDL pump).
    void StartInput()
    {
        Input::InputRuntime::Options inputOptions;
        inputOptions.useSdl = window != nullptr;
        input = std::make_unique<Input::InputRuntime>(*engine, inputOptions);
        std::function<Core::Vec2(Core::Vec2)> worldToScreen = [](Core::Vec2 world) { return world; };
        if (window && renderSystem) {
            windowWiring = std::make_unique<WindowWiring>(*window, *renderSystem, *input);
            worldToScreen = [this](Core::Vec2 world) { return renderSystem->WorldToScreen(world); };
        }
        if (driver)
            AttachDriverInput(*driver, *engine, *input, std::move(worldToScreen));
        if (driver && renderer)
            driver->SetScreenshotHook([this](const std::string& path) { return Screenshot(path); });
    }

    // A frame drawn for the picture and kept unpresented: after a present the
    // back buffer of an accelerated renderer holds nothing defined.
    bool Screenshot(const std::string& path)
    {
        renderSystem->present = false;
        renderSystem->Render();
        const bool saved = renderer->SaveScreenshot(path);
        renderSystem->present = true;
        return saved;
    }

    void CountLogLines()
    {
        if (!options.testDriver)
            return;
        // Every log line goes to stderr and is counted for the driver's
        // "logCount"; stdout carries only the driver's answers.
        logSink = std::make_unique<Core::PlatformLog::SinkOverride>(
            [file = Core::PlatformLog::DefaultSink()](Core::LogChannel channel, std::string_view line) {
                file(channel, line);
                CountLogLine(std::string(line).c_str());
            });
    }

    // The first line of a run says what ran where and where its log is; a
    // marker left by a crashed run is taken here, before anything can crash.
    void StartLog()
    {
        const std::filesystem::path logFile = Core::PlatformLog::LogFile();
        Logger::Info(Diagnostics::RunHeader("brindlecove", logFile.string()));
        previousCrash = Diagnostics::CrashGuard::TakeMarker(logFile);
        try {
            Diagnostics::CrashGuard::Install(logFile, "ERROR [crash] The run ended unexpectedly: ");
        } catch (const std::exception& error) {
            Logger::Warn(std::string("No crash report for this run: ") + error.what());
        }
        NetLog::LogRoomCloses();
        if (previousCrash)
            Logger::Warn("The last run ended unexpectedly; its log is " + logFile.string() + "; it ended with: " +
                         *previousCrash);
    }

    void ShowPreviousCrash()
    {
        if (previousCrash)
            UI::ModalManager::Alert(UI::LastRunEndedAlert(Core::PlatformLog::LogFile().string()));
    }

    void AttachDriver()
    {
        if (!options.testDriver)
            return;
        driver = std::make_unique<TestDriver::TestDriver>(*engine, options.manualClock ? &manualClock : nullptr);
        RegisterGameDriver(*driver);
        driver->AttachStdio();
        hooks.push_back(engine->OnPollInput().Subscribe([this] { driver->Pump(); }));
    }

    int Run()
    {
        if (options.help) {
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        }
        if (!options.error.empty()) {
            std::fprintf(stderr, "brindlecove: %s\n", options.error.c_str());
            return 2;
        }
        CountLogLines();
        StartLog();
        ChooseEndpoints();
        if (!TrustCertificates())
            return 2;
        Core::Clock& clock = options.manualClock ? static_cast<Core::Clock&>(manualClock) : realClock;
        engine = std::make_unique<Core::Engine>(clock);
        hooks.push_back(engine->OnPumpNetwork().Subscribe([] { Rooms::Pump(); }));
        Platform::SetQuitHandler([this] { engine->Quit(); });
        AttachDriver();
        OpenAudio();
        LoadTranslations();
        OpenWindow();
        StartInput();
        BuildPersistentObjects();
        RegisterScenes();
        engine->Scenes().LoadScene(MenuScene);
        ShowPreviousCrash();
        Logger::Info("Client started", LogData::Record({{"headless", options.headless},
                                                         {"matchmaker", endpoints.front()},
                                                         {"embeddedServer", localServer && localServer->RunsHere()}}),
                     false);
        if (options.autostart) {
            auto autostart = Network::NetworkManager::Instance()->AutoCreateOrJoin();
            (void)autostart;
        }

        const auto frameBudget = options.headless ? std::chrono::duration_cast<std::chrono::microseconds>(MinimumFrame)
                                                  : WindowFrame;
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        while (!engine->QuitRequested()) {
            if (g_stopSignal != 0)
                engine->Quit();
            const auto frameStart = std::chrono::steady_clock::now();
            engine->Tick();
            if (options.frames && static_cast<long>(engine->FrameCount()) >= *options.frames)
                engine->Quit();
            std::this_thread::sleep_until(frameStart + frameBudget);
        }
        Logger::Info("Client stopping");
        // Leave the rooms with consent before the sockets go.
        auto leaveLobby = Matchmaker::MatchmakerManager::Leave();
        auto leaveRoom = Network::NetworkManager::Leave();
        for (int i = 0; i < 5; ++i) {
            Rooms::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        hooks.clear();
        driver.reset();
        flow.reset();
        // Scenes go before the input system: a level's shortcuts hold input actions.
        for (Core::Scene* scene : engine->Scenes().LoadedScenes())
            engine->Scenes().UnloadScene(scene->Name());
        engine.reset();
        windowWiring.reset();
        input.reset();
        renderSystem.reset();
        fonts.reset();
        images.reset();
        renderer.reset();
        window.reset();
        localServer.reset();
        effectsAudio.reset();
        Audio::AudioDevice::SetShared(nullptr);
        audio.reset();
        return 0;
    }
};

ClientApp::ClientApp(AppOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {}
ClientApp::~ClientApp() = default;
int ClientApp::Run() { return _impl->Run(); }

} // namespace Brindlecove::App
