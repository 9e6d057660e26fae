// SPDX-License-Identifier: MIT
#include "apps/brindlecove/app_options.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::App {
namespace {

// Checks how the window size and position options are parsed: good values are stored, absent ones
// stay unset, and a bad one yields an error that names its option. The help text must mention the
// options too.
TEST(AppOptions, WindowSizeAndPositionAreReadAndBadValuesRefusedWithTheFix)
{
    // Mixes one and two leading dashes, as both spellings must be accepted.
    const AppOptions placed = ParseOptions({"-width", "800", "-height", "600", "-x", "40", "--y", "30"});
    EXPECT_TRUE(placed.error.empty()) << placed.error;
    EXPECT_EQ(placed.windowWidth, 800);
    EXPECT_EQ(placed.windowHeight, 600);
    EXPECT_EQ(placed.windowX, 40);
    EXPECT_EQ(placed.windowY, 30);

    const AppOptions plain = ParseOptions({});
    EXPECT_FALSE(plain.windowWidth || plain.windowHeight || plain.windowX || plain.windowY);

    struct Case {
        std::vector<std::string> arguments;
        const char* named;
    };
    // In order: not a number, too small, trailing letters, no value at all, too large, and an
    // empty value.
    for (const Case& bad : std::vector<Case>{{{"-width", "wide"}, "-width"},
                                             {{"-width", "10"}, "-width"},
                                             {{"-height", "800x"}, "-height"},
                                             {{"-height"}, "-height"},
                                             {{"-x", "99999"}, "-x"},
                                             {{"-y", ""}, "-y"}}) {
        const AppOptions refused = ParseOptions(bad.arguments);
        EXPECT_NE(refused.error.find(bad.named), std::string::npos) << bad.arguments.front() << ": " << refused.error;
    }
    EXPECT_NE(HelpText().find("-width"), std::string::npos);
    EXPECT_NE(HelpText().find("-x X"), std::string::npos);
}

} // namespace
} // namespace Brindlecove::App
