// SPDX-License-Identifier: MIT
#include "game/matchmaker/allocation_endpoint.hpp"

#include "schema/lobby_state.hpp"

#include <arpa/inet.h>

namespace Brindlecove::Matchmaker {

namespace {

enum class AddressForm { HostName, IPv4, IPv6 };

AddressForm FormOf(const std::string& address)
{
    unsigned char buffer[16];
    if (inet_pton(AF_INET, address.c_str(), buffer) == 1)
        return AddressForm::IPv4;
    if (inet_pton(AF_INET6, address.c_str(), buffer) == 1)
        return AddressForm::IPv6;
    return AddressForm::HostName;
}

} // namespace

std::string AllocationEndpoint::GetEndpoint(const Schema::Allocation& allocation)
{
    return GetEndpoint(allocation.status().value_or(""), allocation.ip().value_or(""), allocation.port(),
                       allocation.secure());
}

std::string AllocationEndpoint::GetEndpoint(std::string_view status, std::string_view ip, std::uint16_t port,
                                            bool secure)
{
    if (status != "allocated")
        throw NotAllocatedException();
    const std::string address(ip);
    const AddressForm form = FormOf(address);
    const bool ipForm = form != AddressForm::HostName;
    // A matchmaker from before the secure flag never sets it: a host name
    // without a port still means a TLS front on 443.
    const std::string scheme = (secure || (port == 0 && !ipForm)) ? "wss" : "ws";
    // A bare IPv6 address would run into the port separator; URLs bracket it.
    std::string endpoint = scheme + "://" + (form == AddressForm::IPv6 ? "[" + address + "]" : address);
    if (port != 0)
        endpoint += ":" + std::to_string(port);
    return endpoint;
}

} // namespace Brindlecove::Matchmaker
