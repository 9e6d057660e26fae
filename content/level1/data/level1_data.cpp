// SPDX-License-Identifier: MIT
#include "content/level1/data/level1_data.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Brindlecove::Content::Level1 {

namespace DK = Brindlecove::Level1::DoorKnock;
using nlohmann::json;

namespace {

DK::SoundClip ParseClip(const json& j)
{
    return {j.at("name").get<std::string>(), j.at("length").get<float>()};
}

DK::SettingsSO ParseKnock(const json& door, std::string_view detective)
{
    DK::SettingsSO s;
    s.dotClip = ParseClip(door.at("dotClip"));
    s.lineClip = ParseClip(door.at("lineClip"));
    s.emitterSignalsDelay = door.at("emitterSignalsDelay").get<float>();
    s.progressiveDifficulty = door.at("progressiveDifficulty").get<std::vector<float>>();
    for (const auto& [name, delay] : door.at("morseDelays").items()) {
        const auto code = DK::ParseMorseCode(name);
        if (!code) throw std::invalid_argument("doorKnock.morseDelays: unknown symbol " + name);
        s.morseDelaysDict[*code] = delay.get<float>();
    }
    for (const auto& symbol : door.at(std::string(detective))) {
        const auto name = symbol.get<std::string>();
        const auto code = DK::ParseMorseCode(name);
        if (!code) throw std::invalid_argument("doorKnock." + std::string(detective) + ": unknown symbol " + name);
        s.signalPattern.push_back(*code);
    }
    return s;
}

} // namespace

std::optional<Level1Data> ParseLevel1Data(std::string_view text, std::string* error)
{
    try {
        const json root = json::parse(text);
        Level1Data data;
        const json& radios = root.at("walkieTalkie");
        auto& w = data.walkieTalkie;
        w.min = radios.at("min").get<int>();
        w.max = radios.at("max").get<int>();
        w.start1 = radios.at("start1").get<int>();
        w.start2 = radios.at("start2").get<int>();
        w.target1 = radios.at("target1").get<int>();
        w.target2 = radios.at("target2").get<int>();
        w.maxChange = radios.at("maxChange").get<int>();
        const json& door = root.at("doorKnock");
        data.allyKnock = ParseKnock(door, ToName(Detective::Ally));
        data.oldDogKnock = ParseKnock(door, ToName(Detective::OldDog));
        return data;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

const Level1Data& DefaultLevel1Data()
{
    static const Level1Data data = [] {
        std::string error;
        auto parsed = ParseLevel1Data(EmbeddedLevel1Json(), &error);
        if (!parsed) throw std::runtime_error("content/level1/puzzles.json: " + error);
        return *parsed;
    }();
    return data;
}

} // namespace Brindlecove::Content::Level1
