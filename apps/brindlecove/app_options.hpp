// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/player/detective.hpp"

namespace Brindlecove::App {

// How one run of the client was started. Flags take one or two dashes.
struct AppOptions {
    bool headless = false;
    std::optional<long> frames;        // quit after this many frames
    bool testDriver = false;           // JSON control channel on stdin/stdout
    bool manualClock = false;          // time moves only when the driver says
    bool embeddedServer = true;        // start a local server when none answers
    std::uint16_t localServerPort = 2567; // the local default endpoint's port
    std::optional<std::string> matchmakerEndpoints; // comma-separated
    std::optional<std::string> supportContact;
    std::optional<std::string> trustedCertificates; // PEM file of extra CAs for wss
    std::optional<std::string> playerName;
    bool autostart = false;            // AutoCreateOrJoin at start (development)
    std::optional<std::string> autostartEndpoint;
    std::optional<std::string> autostartRoomId;
    std::optional<Detective> autostartDetective;
    std::optional<int> windowWidth;    // window size in screen points
    std::optional<int> windowHeight;
    std::optional<int> windowX;        // window position; centred when absent
    std::optional<int> windowY;
    bool help = false;
    std::string error;                 // names the bad flag and the fix
};

[[nodiscard]] AppOptions ParseOptions(const std::vector<std::string>& arguments);
[[nodiscard]] std::string HelpText();

} // namespace Brindlecove::App
