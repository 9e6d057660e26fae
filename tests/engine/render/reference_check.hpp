// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/render/image.hpp"

namespace Brindlecove::Render::Testing {

// Writes `actual` next to the test binary and compares it with the committed
// reference of that name: mean channel difference under 1 and under 0.5 % of
// pixels off by more than 16. BC_UPDATE_REFERENCE=1 rewrites the reference
// (look at it before committing it).
inline void ExpectMatchesReference(const Image& actual, const std::string& name) {
  const auto out = std::filesystem::path(BC_OUTPUT_DIR) / name;
  ASSERT_TRUE(SavePng(actual, out));
  const auto reference = std::filesystem::path(BC_REFERENCE_DIR) / name;
  if (std::getenv("BC_UPDATE_REFERENCE")) {
    ASSERT_TRUE(SavePng(actual, reference));
  }
  const auto expected = LoadImageFile(reference);
  ASSERT_TRUE(expected.has_value()) << "no reference at " << reference;
  const ImageDifference diff = CompareImages(actual, *expected);
  ASSERT_TRUE(diff.sameSize) << name << " changed size";
  std::cout << name << ": mean difference " << diff.meanAbsolute << ", max " << diff.maxChannel
            << ", differing pixels " << diff.differingFraction * 100 << "% (output " << out << ")\n";
  EXPECT_LT(diff.meanAbsolute, 1.0) << name;
  EXPECT_LT(diff.differingFraction, 0.005) << name;
}

}  // namespace Brindlecove::Render::Testing
