// SPDX-License-Identifier: MIT
#include "rooms/server/room_server.hpp"
