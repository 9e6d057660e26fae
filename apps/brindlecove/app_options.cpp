// SPDX-License-Identifier: MIT
#include "apps/brindlecove/app_options.hpp"

#include "game/services/command_line_arguments.hpp"

#include <charconv>

namespace Brindlecove::App {

namespace {

using Table = CommandLineArguments::Table;

// "-name" or "--name"; the value as given, empty for a bare flag.
std::optional<std::string> Find(const Table& table, const std::string& name)
{
    // Names are matched exactly, and the single dash is tried first: if both "-name" and "--name"
    // are in the table, the value of "-name" wins.
    for (const std::string& key : {"-" + name, "--" + name})
        if (const auto it = table.find(key); it != table.end())
            return it->second;
    return std::nullopt;
}

} // namespace

AppOptions ParseOptions(const std::vector<std::string>& arguments)
{
    // Every early return hands back this object with error set and only the fields read so far, so
    // a caller must look at error before it uses the rest.
    AppOptions options;
    const Table table = CommandLineArguments::Parse(arguments);
    // All names are checked before any value is read. An unknown option therefore ends parsing
    // before help is looked up, and "--help --bogus" reports the unknown option instead of showing
    // the help.
    for (const auto& [key, value] : table) {
        // An option that is read below but missing from this list is refused as unknown, so a new
        // one has to be added in both places.
        static const char* known[] = {"headless", "frames", "test-driver", "manual-clock", "no-embedded-server",
                                      "matchmakerEndpoints", "supportContact", "trustedCertificates", "name", "autostart",
                                      "autostartEndpoint", "autostartRoomId", "autostartDetective", "localServerPort", "width", "height", "x", "y", "help", "h"};
        // Drops the leading dashes, so "-frames" and "--frames" both compare as "frames".
        const std::string bare = key.substr(key.find_first_not_of('-'));
        bool isKnown = false;
        for (const char* k : known)
            isKnown = isKnown || bare == k;
        if (!isKnown) {
            options.error = "unknown option " + key + " (see --help)";
            return options;
        }
    }
    // Flags count by presence alone; a value given with one is ignored.
    options.help = Find(table, "help").has_value() || Find(table, "h").has_value();
    options.headless = Find(table, "headless").has_value();
    options.testDriver = Find(table, "test-driver").has_value();
    options.manualClock = Find(table, "manual-clock").has_value();
    options.embeddedServer = !Find(table, "no-embedded-server").has_value();
    options.autostart = Find(table, "autostart").has_value();
    if (const auto frames = Find(table, "frames")) {
        long value = 0;
        const auto [end, ec] = std::from_chars(frames->data(), frames->data() + frames->size(), value);
        // from_chars stops at the first character it can't use, so the test on end is what refuses
        // "60fps". A bare flag gives an empty string and fails through ec, as does a number too
        // large for long. 0 is accepted: the client then quits after its first tick, because its
        // frame count is already at least 0.
        if (ec != std::errc() || end != frames->data() + frames->size() || value < 0) {
            options.error = "--frames needs a whole number of frames, e.g. --frames 60";
            return options;
        }
        options.frames = value;
    }
    if (const auto port = Find(table, "localServerPort")) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
        // Parsed into a type wider than the port so that 70000 is read correctly and then refused
        // by the range, not wrapped to a valid port. "-1" fails in from_chars, which takes no
        // minus sign for an unsigned type. After this test the cast to 16 bits loses nothing.
        if (ec != std::errc() || end != port->data() + port->size() || value == 0 || value > 65535) {
            options.error = "-localServerPort needs a port from 1 to 65535";
            return options;
        }
        options.localServerPort = static_cast<std::uint16_t>(value);
    }
    // 160x90 is the smallest window the menus still lay out in; 16384 is past
    // any display and keeps the product of the two inside an int.
    auto whole = [&](const char* name, int low, int high, std::optional<int>& into) {
        // An absent option is a success that leaves the target empty, so the window's own default
        // stays in force. False means that error has been set and parsing must end.
        const auto value = Find(table, name);
        if (!value)
            return true;
        int number = 0;
        const char* first = value->data();
        const char* last = first + value->size();
        const auto [end, ec] = std::from_chars(first, last, number);
        if (first == last || ec != std::errc() || end != last || number < low || number > high) {
            // The example value is four times the lower limit, which gives 640 for width, 360 for
            // height and 0 for x and y.
            options.error = std::string("-") + name + " needs a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high) + ", e.g. -" + name + " " + std::to_string(low * 4);
            return false;
        }
        into = number;
        return true;
    };
    // The || chain stops at the first failure, so error names the first bad option in this order
    // and no later one overwrites it.
    if (!whole("width", 160, 16384, options.windowWidth) || !whole("height", 90, 16384, options.windowHeight) ||
        !whole("x", 0, 16384, options.windowX) || !whole("y", 0, 16384, options.windowY))
        return options;
    auto text = [&](const char* name, std::optional<std::string>& into) {
        // An empty value counts as not given. "-trustedCertificates" without a file thus still
        // lets the saved preference apply.
        if (const auto value = Find(table, name); value && !value->empty())
            into = *value;
    };
    text("matchmakerEndpoints", options.matchmakerEndpoints);
    text("supportContact", options.supportContact);
    text("trustedCertificates", options.trustedCertificates);
    text("name", options.playerName);
    text("autostartEndpoint", options.autostartEndpoint);
    text("autostartRoomId", options.autostartRoomId);
    // Names are compared with their exact case, so "ally" is refused. Unlike the text options
    // above, a bare flag is an error here too.
    if (const auto detective = Find(table, "autostartDetective")) {
        if (*detective == "0" || *detective == "OldDog")
            options.autostartDetective = Detective::OldDog;
        else if (*detective == "1" || *detective == "Ally")
            options.autostartDetective = Detective::Ally;
        else {
            options.error = "-autostartDetective takes OldDog (0) or Ally (1)";
            return options;
        }
    }
    return options;
}

std::string HelpText()
{
    // Defaults are written out by hand in this text. The port 2567 repeats the initial value of
    // localServerPort in AppOptions, so the two have to change together.
    return "brindlecove [options]\n"
           "  --headless                 no window; runs until --frames or a quit\n"
           "  --frames N                 quit after N frames\n"
           "  --test-driver              JSON control channel on stdin/stdout (docs/test-driver.md)\n"
           "  --manual-clock             time moves only when the test driver advances it\n"
           "  -matchmakerEndpoints LIST  comma-separated ws:// or wss:// addresses, tried in order\n"
           "                             (else the preference \"MatchmakerEndpoints\", else ws://127.0.0.1:2567)\n"
           "  --no-embedded-server       never start the local server\n"
           "  -localServerPort N         port of the local server (default 2567)\n"
           "  -supportContact ADDRESS    shown in the connection alerts\n"
           "  -trustedCertificates FILE  wss: also trust the CA certificates of this PEM file (a\n"
           "                             self-signed test server; else the preference\n"
           "                             \"TrustedCertificatesFile\"); servers are always verified\n"
           "  -name NAME                 display name sent to the lobby\n"
           "  -width W  -height H        window size in screen points (default 1280 x 720)\n"
           "  -x X  -y Y                 window position on the desktop (default: centred)\n"
           "  -autostart                 development: meet in a game room without a lobby\n"
           "  -autostartEndpoint URL  -autostartRoomId ID  -autostartDetective OldDog|Ally\n";
}

} // namespace Brindlecove::App
