// SPDX-License-Identifier: MIT
#include "tests/e2e/menu_player.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

namespace Brindlecove::E2E::MenuPlayer {

using namespace std::chrono_literals;

// Paths are given without the root: "mainMenu/Play" is sent as "Canvas/mainMenu/Play". A request
// the driver refuses throws out of here.
void Click(DriverClient& client, const std::string& path)
{
    client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/" + path}});
}

void Key(DriverClient& client, const std::string& key)
{
    client.Request({{"cmd", "key"}, {"key", key}, {"phase", "press"}});
}

bool Shown(DriverClient& client, const std::string& path)
{
    // Reads the object's own flag, not its parents'. An answer without the flag throws instead of
    // counting as hidden.
    return client.Request({{"cmd", "find"}, {"path", "Canvas/" + path}})["activeSelf"].get<bool>();
}

void WaitShown(DriverClient& client, const std::string& path, bool shown)
{
    for (int i = 0; i < 500; ++i) {
        if (Shown(client, path) == shown)
            return;
        std::this_thread::sleep_for(10ms);
    }
    // Not fatal, so the caller carries on after the failure is recorded.
    ADD_FAILURE() << path << (shown ? " never showed" : " never closed");
}

std::string Text(DriverClient& client, const std::string& path)
{
    return client.Request({{"cmd", "text"}, {"path", "Canvas/" + path}}).get<std::string>();
}

void ToCoopLastPage(DriverClient& client)
{
    // The first menu of a run on this device opens with the welcome.
    if (Shown(client, "demoWelcome"))
        Click(client, "demoWelcome/Continue");
    WaitShown(client, "mainMenu");
    Click(client, "mainMenu/Play");
    WaitShown(client, "playCoop");
    for (int i = 0; i < 2; ++i) {
        Click(client, "playCoop/Next");
        // Sleeps after the second click too, so the caller finds the last page at rest.
        std::this_thread::sleep_for(450ms); // a page change takes 300 ms
    }
}

std::string CreateAndJoin(DriverClient& host, DriverClient& guest)
{
    ToCoopLastPage(host);
    Click(host, "playCoop/Steps/Step3/CreateGame");
    WaitShown(host, "createGame");
    const std::string code =
        host.Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); })["code"].get<std::string>();
    ToCoopLastPage(guest);
    Click(guest, "playCoop/Steps/Step3/JoinGame");
    WaitShown(guest, "joinGamePrompt");
    // Keys are named in lower case, so 'K' is pressed as "k". The cast to unsigned char matters
    // because tolower is undefined for negative values.
    for (char c : code)
        Key(guest, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    Click(guest, "joinGamePrompt/Join");
    guest.Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); });
    return code;
}

void ChooseOpposite(DriverClient& host, DriverClient& guest)
{
    // Both screens must be open before the arrows are pressed, as each key is sent just once.
    WaitShown(host, "chooseCharacter");
    WaitShown(guest, "chooseCharacter");
    Key(host, "rightArrow");
    Key(guest, "leftArrow");
    host.Until("lobby", [](const Json& l) {
        // Reaches 2 only when the host holds OldDog and the guest Ally; one right choice gives 1
        // and the polling goes on.
        int chosen = 0;
        for (const auto& p : l["players"])
            chosen += (p["host"].get<bool>() ? p["character"] == "OldDog" : p["character"] == "Ally") ? 1 : 0;
        return chosen == 2;
    });
}

void BothReady(DriverClient& host, DriverClient& guest)
{
    Click(host, "chooseCharacter/ReadyButton");
    Click(guest, "chooseCharacter/ReadyButton");
    host.Until("lobby", [](const Json& l) {
        for (const auto& p : l["players"])
            if (!p["ready"].get<bool>())
                return false;
        // The loop alone would also pass for an empty lobby or a single ready player.
        return l["players"].size() == 2;
    });
}

} // namespace Brindlecove::E2E::MenuPlayer
