// SPDX-License-Identifier: MIT
#include "tests/rooms/net/server_fixture.hpp"

#include "rooms/protocol/close_codes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Brindlecove::Rooms::Testing {
namespace {

namespace fs = std::filesystem;

// A throwaway self-signed certificate for 127.0.0.1, made for this run.
class TlsRoomServerTest : public ServerFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("bc-rooms-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        cert = (dir / "cert.pem").string();
        key = (dir / "key.pem").string();
        // The address is given as an IP entry in subjectAltName, where a client checking an
        // address looks for it. The key has no passphrase, so the server can load it unattended.
        const auto command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                             " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    }
    void TearDown() override {
        // The base class shuts down first, while the certificate files are still in place.
        ServerFixture::TearDown();
        fs::remove_all(dir);
    }
    ServerSettings TlsSettings() const {
        ServerSettings settings;
        settings.tlsCertificateFile = cert;
        settings.tlsPrivateKeyFile = key;
        return settings;
    }
    fs::path dir;
    std::string cert, key;
};

TEST_F(TlsRoomServerTest, WssCarriesTheRoomWithATrustedCertificate) {
    ClientSettings clientSettings;
    // A self-signed certificate is its own issuer, so naming it as the trusted one is enough for
    // the client to accept the server.
    clientSettings.trustedCertificatesFile = cert;
    StartServer(TlsSettings(), clientSettings);
    ASSERT_TRUE(server->IsTls());
    EXPECT_TRUE(server->Endpoint().starts_with("wss://127.0.0.1:"));
    auto [a, b] = Pair();
    a->RoomOrNull()->Send("Add", Payload{}.Set("key", "x").Set("by", 4));
    // The room adds 4 to a missing "x", counted as 0; seeing 4 at b shows the way up from a and
    // the patch back down.
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*b).Get("x") == 4; }));
    // The room drops the connection without giving a close code, so the client reports the
    // abnormal one.
    a->RoomOrNull()->Send("DropMe");
    ASSERT_TRUE(PumpUntil([&] { return !a->events->leaves.empty(); }));
    EXPECT_EQ(a->events->leaves.front(), CloseCode::Abnormal);
}

TEST_F(TlsRoomServerTest, AnUntrustedCertificateFailsTheJoin) {
    StartServer(TlsSettings()); // the client trusts only the system's authorities
    auto& j = Create();
    ASSERT_FALSE(j.RoomOrNull());
    // A failed handshake reaches the caller as a join error with the code for a lost transport;
    // the text has to name TLS to tell the two apart.
    EXPECT_EQ(j.result->error.code, CloseCode::Abnormal);
    EXPECT_NE(j.result->error.message.find("TLS"), std::string::npos) << j.result->error.message;
}

TEST(TlsRoomServerSettings, AMissingCertificateIsReportedAtStart) {
    ServerSettings settings;
    settings.tlsCertificateFile = "/nonexistent/cert.pem";
    settings.tlsPrivateKeyFile = "/nonexistent/key.pem";
    RoomServer server(settings);
    // The constructor stands outside the expectation, so the error has to come from Start().
    EXPECT_THROW(server.Start(), std::runtime_error);
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
