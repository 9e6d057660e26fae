// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"

namespace Brindlecove::Content::Level1 {

// The level drawn offscreen at 1920x1080. The pictures go to BC_SCREENSHOT_DIR
// when it is set (docs/screenshots/ holds the committed set), else to a
// folder of this process under the test's temporary folder.
class Level1Screenshots {
public:
    explicit Level1Screenshots(Core::Engine& engine)
        : _renderer(Render::Renderer::CreateOffscreen({1920, 1080})),
          _images(*_renderer, BC_CONTENT_DIR),
          _system(engine, *_renderer, _images, _fonts, false)
    {
        const char* env = std::getenv("BC_SCREENSHOT_DIR");
        // A folder of this process's own: the temporary folder is shared, and
        // two runs saving the same picture at once made one of them fail.
        _dir = env != nullptr ? std::filesystem::path(env)
                              : std::filesystem::path(::testing::TempDir()) /
                                    ("level1_screenshots_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }

    // Draws a frame and saves it as <name>.png. Something must be drawn: the
    // pixel at (960, middleY) differs from the bottom edge's.
    void Shoot(const std::string& name, int middleY)
    {
        _system.Render();
        const Render::Image picture = _renderer->ReadPixels();
        const auto* middle = picture.Pixel(960, middleY);
        const auto* edge = picture.Pixel(960, 1075);
        EXPECT_NE(middle[0] + middle[1] + middle[2], edge[0] + edge[1] + edge[2]) << name << " looks empty";
        const auto file = _dir / (name + ".png");
        EXPECT_TRUE(_renderer->SaveScreenshot(file.string())) << file;
    }

private:
    std::unique_ptr<Render::Renderer> _renderer;
    Render::ImageStore _images;
    Render::FontLibrary _fonts;
    Render::RenderSystem _system;
    std::filesystem::path _dir;
};

} // namespace Brindlecove::Content::Level1
