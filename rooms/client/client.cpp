// SPDX-License-Identifier: MIT
#include "rooms/client/client.hpp"
