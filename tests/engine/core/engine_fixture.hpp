// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Core::Testing {

// A fresh engine on a manual clock for every test.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void Frame(double seconds = kFrame) {
        clock.Advance(seconds);
        engine.Tick();
    }
    // Plays `seconds` of frames of kFrame each.
    void PlayFor(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) Frame();
    }

    // Declared before the engine: components may still write here while the
    // engine tears the scenes down.
    std::vector<std::string> journal;
    ManualClock clock;
    Engine engine{clock};
};

// Writes "<object>.<Callback>" into a shared journal.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>& journal, bool logFrames = false)
        : _journal(&journal), _logFrames(logFrames) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(float) override {
        if (_logFrames) Note("Update");
    }
    void FixedUpdate(float) override {
        if (_logFrames) Note("FixedUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { _journal->push_back(Name() + "." + what); }
    std::vector<std::string>* _journal;
    bool _logFrames;
};

} // namespace Brindlecove::Core::Testing
