// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"

namespace Brindlecove {
namespace {

const std::filesystem::path kMusic = BC_MUSIC_DIR;

// The samples of a 16-bit mono PCM WAV with a 44-byte header, as the synthesiser writes it.
std::vector<int> ReadSamples(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    in.seekg(44);
    std::vector<int> samples;
    std::int16_t value = 0;
    while (in.read(reinterpret_cast<char*>(&value), 2))
        samples.push_back(value);
    return samples;
}

class MusicTrackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicTrackTest, LoadsAndLoopsWithoutASeam)
{
    const auto file = kMusic / (std::string(GetParam()) + ".wav");
    auto device = Audio::AudioDevice::OpenLoopback();
    const auto loaded = device->LoadClip(file);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_GT(loaded.clip->Length(), 10.0);

    const std::vector<int> samples = ReadSamples(file);
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), loaded.clip->Frames());
    int largestStep = 0;
    double energy = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    // From the last sample back to the first is no bigger a jump than any step inside.
    EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 1000.0) << "not silence";
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicTrackTest,
                         ::testing::Values("TheCell", "MainRoom", "BehindClosedDoor", "MainMenu"));

} // namespace
} // namespace Brindlecove
