// SPDX-License-Identifier: MIT
#include "apps/brindlecove/app_options.hpp"
#include "apps/brindlecove/client_app.hpp"
#include "engine/platform/platform.hpp"

// Stores the command line in the platform layer first, because the options are parsed from there,
// then returns ClientApp's result as the exit code.
int main(int argc, char** argv)
{
    Brindlecove::Platform::SetCommandLineArguments(argc, argv);
    Brindlecove::App::ClientApp app(Brindlecove::App::ParseOptions(Brindlecove::Platform::CommandLineArguments()));
    return app.Run();
}
