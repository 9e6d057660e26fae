// SPDX-License-Identifier: MIT
#include "server/core/settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Brindlecove::Server {

namespace {

// Builds one checked ServerSettings from defaults, environment variables and command-line flags.
// ParseSettings lays each source over the one before, so the last writer wins, and checks
// combinations only once all are read. The small parsers return nullopt for bad text, and Parser
// or ParseSettings turns that into a message naming the variable or flag. The first error ends the
// parse and leaves the result without settings. ProcessEnvironment supplies the lookup for the
// real environment, and HelpText describes the same options by hand.
std::optional<std::uint16_t> ParsePort(std::string_view text) noexcept
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "80x" stops before the end, "70000" parses but exceeds
    // 65535, and an empty text or "-1" gives an error code. 0 passes, as it asks for a free port.
    if (ec != std::errc{} || end != text.data() + text.size() || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<double> ParsePositive(std::string_view text) noexcept
{
    // strtod needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The end check refuses trailing text such as "20Hz". isfinite refuses "inf", "nan" and an
    // overflow such as "1e999"; a NaN would otherwise slip past value <= 0, since that comparison
    // is false for it.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Matching is exact, so "TRUE" gives nullopt. A variable set to nothing counts as off, not as an
// error.
std::optional<bool> ParseFlag(std::string_view text) noexcept
{
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off" || text.empty()) return false;
    return std::nullopt;
}

std::optional<Role> ParseRole(std::string_view text) noexcept
{
    if (text == "matchmaker") return Role::Matchmaker;
    if (text == "game") return Role::Game;
    if (text == "all") return Role::All;
    return std::nullopt;
}

struct Parser {
    ServerSettings& s;
    std::string error;

    // out is written only on success, so a refused value leaves the earlier setting in place. The
    // caller reads error after a false return.
    bool Port(std::string_view source, std::string_view text, std::uint16_t& out)
    {
        const auto value = ParsePort(text);
        if (!value) {
            error = std::string(source) + ": \"" + std::string(text) + "\" is not a port (0 to 65535)";
            return false;
        }
        out = *value;
        return true;
    }
    bool Positive(std::string_view source, std::string_view text, double& out)
    {
        const auto value = ParsePositive(text);
        if (!value) {
            error = std::string(source) + ": \"" + std::string(text) + "\" is not a positive number";
            return false;
        }
        out = *value;
        return true;
    }
};

} // namespace

// The words are those ParseRole accepts, so the two must change together. The last return covers a
// value outside the enum.
std::string_view RoleName(Role role) noexcept
{
    switch (role) {
    case Role::Matchmaker: return "matchmaker";
    case Role::Game: return "game";
    case Role::All: return "all";
    }
    return "all";
}

// Values kept from args are copied into strings, so the views need to last only for this call.
SettingsResult ParseSettings(std::span<const std::string_view> args, const EnvironmentLookup& environment)
{
    SettingsResult result;
    ServerSettings s;
    Parser p{s, {}};
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    // An empty std::function would throw when called; here it means that no variable is set.
    const auto env = [&](std::string_view name) { return environment ? environment(name) : std::nullopt; };
    // An empty listen address is skipped to keep the loopback default. An empty public address may
    // be stored, because AdvertisedAddress then falls back to the listen address.
    if (auto v = env("BRINDLECOVE_LISTEN_ADDRESS"); v && !v->empty()) s.listenAddress = *v;
    if (auto v = env("BRINDLECOVE_PUBLIC_ADDRESS")) s.publicAddress = *v;
    if (auto v = env("BRINDLECOVE_TLS_CERT")) s.tlsCertificateFile = *v;
    if (auto v = env("BRINDLECOVE_TLS_KEY")) s.tlsKeyFile = *v;
    // An unset variable keeps the default, while one that is set must parse. Zero is refused here
    // and in the limits below, so 0 cannot be used to switch a limit off.
    if (auto v = env("BRINDLECOVE_PATCH_RATE_HZ"); v && !p.Positive("BRINDLECOVE_PATCH_RATE_HZ", *v, s.patchRateHz)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_SEAT_RESERVATION_SECONDS"); v && !p.Positive("BRINDLECOVE_SEAT_RESERVATION_SECONDS", *v, s.seatReservationSeconds)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_RATE_LIMIT_PER_SECOND"); v && !p.Positive("BRINDLECOVE_RATE_LIMIT_PER_SECOND", *v, s.rateLimitMessagesPerSecond)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_RATE_LIMIT_BURST"); v && !p.Positive("BRINDLECOVE_RATE_LIMIT_BURST", *v, s.rateLimitBurst)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_FAILED_JOIN_BURST"); v && !p.Positive("BRINDLECOVE_FAILED_JOIN_BURST", *v, s.failedJoinBurst)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_FAILED_JOINS_PER_MINUTE"); v && !p.Positive("BRINDLECOVE_FAILED_JOINS_PER_MINUTE", *v, s.failedJoinsPerMinute)) return fail(p.error);
    if (auto v = env("BRINDLECOVE_LOG_LEVEL")) {
        const auto level = ParseLogLevel(*v);
        if (!level) return fail("BRINDLECOVE_LOG_LEVEL: \"" + *v + "\" is not one of debug, info, warn, error, off");
        s.logLevel = *level;
    }
    if (auto v = env("BRINDLECOVE_LOG_DIR")) s.logDirectory = *v;
    if (auto v = env("BRINDLECOVE_REGISTRATION_SECRET")) s.registrationSecret = *v;
    if (auto v = env("BRINDLECOVE_ALLOW_ANY_ROOM_ID")) {
        const auto flag = ParseFlag(*v);
        if (!flag) return fail("BRINDLECOVE_ALLOW_ANY_ROOM_ID: use 1 or 0");
        s.allowAnyRoomId = *flag;
    }
    if (auto v = env("BRINDLECOVE_GAME_CAPACITY")) {
        double capacity = 0;
        if (!p.Positive("BRINDLECOVE_GAME_CAPACITY", *v, capacity)) return fail(p.error);
        s.gameCapacity = static_cast<std::uint32_t>(capacity);
    }
    if (auto v = env("BRINDLECOVE_MATCHMAKER_URL")) s.matchmakerUrl = *v;
    // A game server program keeps its rooms across a restart unless told not to.
    s.snapshots = true;
    if (auto v = env("BRINDLECOVE_DATA_DIR")) s.dataDirectory = *v;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool hasInlineValue = false;
        // Only the first '=' splits: "--data-dir=/a=b" becomes "--data-dir" with the value "/a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        // Taking a separate value advances i, so the loop does not read that value as an option.
        // hasInlineValue keeps "--log-dir=" as an empty value instead of letting it take the next
        // argument.
        auto next = [&]() -> std::optional<std::string_view> {
            if (hasInlineValue) return value;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // Help ends the parse at once: later arguments and the combination checks are not reached,
        // and both settings and error stay empty.
        if (arg == "--help" || arg == "-h") {
            result.helpRequested = true;
            return result;
        }
        if (arg == "--no-metrics") {
            // An empty optional means no endpoint. Flags apply in order, so a later --metrics-port
            // turns it on again.
            s.metricsPort.reset();
            continue;
        }
        if (arg == "--no-log-file") {
            s.logToFile = false;
            continue;
        }
        if (arg == "--no-snapshots") {
            s.snapshots = false;
            continue;
        }
        // Checked before next(), so a misspelt flag is reported as unknown and not as lacking a
        // value. A new flag with a value needs an entry both here and in the chain below.
        const bool known = arg == "--role" || arg == "--port" || arg == "--game-port" || arg == "--metrics-port" ||
                           arg == "--listen" || arg == "--log-level" || arg == "--log-dir" || arg == "--data-dir";
        if (!known) return fail("unknown argument \"" + std::string(arg) + "\"; see --help");
        const auto v = next();
        if (!v) return fail(std::string(arg) + " needs a value; see --help");
        if (arg == "--role") {
            const auto role = ParseRole(*v);
            if (!role) return fail("--role: \"" + std::string(*v) + "\" is not one of matchmaker, game, all");
            s.role = *role;
        } else if (arg == "--port") {
            if (!p.Port("--port", *v, s.port)) return fail(p.error);
        } else if (arg == "--game-port") {
            if (!p.Port("--game-port", *v, s.gamePort)) return fail(p.error);
        } else if (arg == "--metrics-port") {
            // Port writes to a plain uint16_t, and metricsPort is an optional, so the value goes
            // through a local.
            std::uint16_t port = 0;
            if (!p.Port("--metrics-port", *v, port)) return fail(p.error);
            s.metricsPort = port;
        } else if (arg == "--listen") {
            s.listenAddress = std::string(*v);
        } else if (arg == "--log-dir") {
            s.logDirectory = std::string(*v);
        } else if (arg == "--data-dir") {
            s.dataDirectory = std::string(*v);
        } else if (arg == "--log-level") {
            const auto level = ParseLogLevel(*v);
            if (!level) return fail("--log-level: \"" + std::string(*v) + "\" is not one of debug, info, warn, error, off");
            s.logLevel = *level;
        }
    }

    // "--port 2568" alone fails here, because it meets the default gamePort. Two zeros pass, since
    // each asks for a free port. The other roles use only port.
    if (s.role == Role::All && s.port != 0 && s.port == s.gamePort) {
        return fail("--port and --game-port must differ: lobbies and game rooms need a port each");
    }
    // True when exactly one file is named. UsesTls would then be false, and the server would run
    // without TLS although half of it was configured.
    if (s.tlsCertificateFile.empty() != s.tlsKeyFile.empty()) {
        return fail("BRINDLECOVE_TLS_CERT and BRINDLECOVE_TLS_KEY must be set together");
    }
    // A matchmaker refuses remote registration without a secret, so this stops at start rather
    // than at the first registration.
    if (s.role == Role::Game && !s.matchmakerUrl.empty() && s.registrationSecret.empty()) {
        return fail("role game with BRINDLECOVE_MATCHMAKER_URL needs BRINDLECOVE_REGISTRATION_SECRET");
    }
    // The one place that fills settings, so a caller that finds it set knows every check above
    // passed.
    result.settings = std::move(s);
    return result;
}

// The lambda reads the environment at each call, not once here. The value is copied because a
// later change to the environment may invalidate getenv's pointer, and nullopt keeps an unset
// variable distinct from an empty one.
EnvironmentLookup ProcessEnvironment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        const std::string key(name);
        const char* value = std::getenv(key.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

// The defaults in this text are typed by hand: a change in ServerSettings, such as port 2567, or
// to a flag in ParseSettings must be repeated here.
std::string HelpText(std::string_view programName)
{
    std::string text = "Usage: ";
    text += programName;
    text += R"( [options]

The matchmaker (lobby rooms) and the game server (game rooms) of Brindlecove.

Options:
  --role matchmaker|game|all   which role(s) this process runs (default all)
  --port N                     WebSocket port (default 2567; 0 picks a free one);
                               role all: the lobbies' port
  --game-port N                role all: the game rooms' port (default 2568)
  --metrics-port N             HTTP port of /healthz and /metrics (default 2569)
  --no-metrics                 no HTTP endpoint
  --listen ADDRESS             listen address (default 127.0.0.1)
  --log-level LEVEL            debug, info, warn, error or off (default info)
  --log-dir DIR                folder of brindlecove-server-<role>.log (default
                               $XDG_STATE_HOME/brindlecove, ~/.local/state/brindlecove)
  --no-log-file                log to stderr only
  --data-dir DIR               where game rooms are kept across a restart, in
                               DIR/game-rooms-<game port> (default
                               $XDG_DATA_HOME/brindlecove, ~/.local/share/brindlecove)
  --no-snapshots               game rooms live in memory only: a restart ends them
  --help                       this text

Environment:
  BRINDLECOVE_LISTEN_ADDRESS            listen address (default 127.0.0.1)
  BRINDLECOVE_PUBLIC_ADDRESS            address handed out in allocations
  BRINDLECOVE_TLS_CERT, BRINDLECOVE_TLS_KEY  PEM files; both set: wss
  BRINDLECOVE_PATCH_RATE_HZ             state patches per second (default 20)
  BRINDLECOVE_SEAT_RESERVATION_SECONDS  seat kept after a drop (default 120)
  BRINDLECOVE_RATE_LIMIT_PER_SECOND     messages per client per second (default 60)
  BRINDLECOVE_RATE_LIMIT_BURST          burst allowance (default 120)
  BRINDLECOVE_FAILED_JOIN_BURST         failed joins per address before a block (default 10)
  BRINDLECOVE_FAILED_JOINS_PER_MINUTE   and their refill per minute (default 1)
  BRINDLECOVE_LOG_LEVEL                 as --log-level
  BRINDLECOVE_LOG_DIR                   as --log-dir
  BRINDLECOVE_DATA_DIR                  as --data-dir
  BRINDLECOVE_REGISTRATION_SECRET       shared secret of game-server registration
  BRINDLECOVE_ALLOW_ANY_ROOM_ID         1: game rooms for any id (development)
  BRINDLECOVE_GAME_CAPACITY             game rooms per game server (default 10000)
  BRINDLECOVE_MATCHMAKER_URL            role game: the matchmaker's HTTP endpoint
)";
    return text;
}

} // namespace Brindlecove::Server
