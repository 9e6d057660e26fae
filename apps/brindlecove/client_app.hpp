// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "apps/brindlecove/app_options.hpp"

namespace Brindlecove::App {

// One run of the client: the frame loop on real (or test-driven) time, the
// network pump, the objects that live for the whole run and the menu scene.
class ClientApp {
public:
    explicit ClientApp(AppOptions options);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    // Runs until a quit (window closed, driver "quit", --frames reached,
    // end of the driver's input). Returns the process exit code.
    int Run();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Brindlecove::App
