// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

inline constexpr std::size_t InvitationCodeLength = 6;

// The characters new codes are drawn from: A-Z and 2-9 without the look-alikes
// O, 0, I and 1 (32 characters).
inline constexpr std::string_view InvitationCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Six characters of InvitationCodeAlphabet from the kernel's random source
// (32^6, about 1.07e9 codes): unguessable enough that a stranger cannot walk
// into a lobby by trying codes at the rate limit.
[[nodiscard]] std::string NewInvitationCode();

// Six characters of A-Z and 0-9: any code of that shape is looked up (the
// look-alikes too, so a code typed with an O for a 0 finds no lobby rather
// than a refusal of its shape).
[[nodiscard]] bool IsInvitationCode(std::string_view text) noexcept;

// Which node owns which invitation code, claimed atomically so that two
// lobbies (or two game rooms) never hold the same code at once. The
// in-memory directory is the one-process default; a shared store can take
// its place without the rooms noticing.
class InvitationCodeDirectory {
public:
    virtual ~InvitationCodeDirectory() = default;
    // True when the code was free and now belongs to node.
    [[nodiscard]] virtual bool Claim(std::string_view code, std::string_view node) = 0;
    // Frees the code if node owns it.
    virtual void Release(std::string_view code, std::string_view node) = 0;
    [[nodiscard]] virtual std::optional<std::string> Owner(std::string_view code) const = 0;
};

class InMemoryInvitationCodeDirectory;

} // namespace Brindlecove::Server
