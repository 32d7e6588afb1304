// Connections on loopback through the platform layer: frames both ways across partial reads, an
// ephemeral port, the peer's close, an oversized frame, a peer that never reads, and the random
// bytes of the system's generator.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Net/Connection.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatNet.h"

namespace {

// a is built on the connecting socket and b on the accepted one, so a test can play either side.
struct Pair {
    std::unique_ptr<net::Connection> a, b;
};

// A listening socket on an ephemeral port, a client connected to it and the accepted end.
Pair Connect(size_t maxIn, size_t maxOut) {
    uint16_t port = 0;
    std::string err;
    // Port 0 lets the system pick a free port, which comes back in port; a fixed number could
    // collide with another process.
    const int l = plat::TcpListen("127.0.0.1", 0, 4, &port, &err);
    // EXPECT rather than ASSERT here, since gtest's ASSERT macros return no value and do not
    // compile in a function that returns a Pair.
    EXPECT_GE(l, 0) << err;
    EXPECT_NE(port, 0);
    const int c = plat::TcpConnect("127.0.0.1", port, 2000, &err);
    EXPECT_GE(c, 0) << err;
    int s = -1;
    // An accept that finds nobody yet is tried again after 5 ms, up to 200 times, so about one
    // second in all.
    for (int i = 0; i < 200 && s < 0; ++i) {
        bool again = false;
        std::string peer;
        s = plat::TcpAccept(l, &again, &peer);
        if (s < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else
            EXPECT_EQ(peer.rfind("127.0.0.1:", 0), 0u) << peer;
    }
    plat::SocketClose(l);
    return Pair{std::make_unique<net::Connection>(c, maxIn, maxOut),
                std::make_unique<net::Connection>(s, maxIn, maxOut)};
}

// Pumps both ends until `to` has n payloads or the time is over.
std::vector<std::vector<uint8_t>> Exchange(net::Connection& from, net::Connection& to, size_t n) {
    std::vector<std::vector<uint8_t>> got;
    std::vector<uint8_t> p;
    // Bounded so that a lost frame fails the caller's comparison instead of hanging: 500 rounds of
    // up to 10 ms wait are about 5 seconds.
    for (int i = 0; i < 500 && got.size() < n; ++i) {
        // Flushed again in each round, because the kernel may take only part of the queue until
        // the other end has read.
        from.Flush();
        plat::PollEntry e{to.Fd(), true, false};
        plat::PollSockets(&e, 1, 10);
        if (e.readable) {
            EXPECT_TRUE(to.Receive(4096));
        }
        // One read can complete several frames or none, so everything that is ready is drained
        // before the next poll.
        while (to.Next(p))
            got.push_back(p);
    }
    return got;
}

TEST(ConnectionTest, FramesBothWays) {
    Pair p = Connect(70000, 1 << 20);
    std::vector<std::vector<uint8_t>> sent;
    // Sizes run from 1 to 57001 bytes, under the 70000 allowed. Together they are 570020 bytes,
    // which fit the 1 MiB queue although nothing is flushed before Exchange.
    for (size_t k = 0; k < 20; ++k) {
        sent.emplace_back(1 + k * 3000, static_cast<uint8_t>(k)); // up to 57 kB, read 4 kB at a time
        ASSERT_TRUE(p.a->Send(sent.back()));
    }
    EXPECT_EQ(Exchange(*p.a, *p.b, sent.size()), sent);
    ASSERT_TRUE(p.b->Send({9, 8, 7}));
    EXPECT_EQ(Exchange(*p.b, *p.a, 1), (std::vector<std::vector<uint8_t>>{{9, 8, 7}}));
}

TEST(ConnectionTest, ClosedPeerAndOversizedFrameEndTheConnection) {
    {
        Pair p = Connect(100, 1 << 20);
        p.a->Close();
        bool alive = true;
        // The close arrives asynchronously, so the test polls for up to about a second until
        // Receive reports the end.
        for (int i = 0; i < 100 && alive; ++i) {
            plat::PollEntry e{p.b->Fd(), true, false};
            plat::PollSockets(&e, 1, 10);
            if (e.readable || e.failed) alive = p.b->Receive();
        }
        EXPECT_FALSE(alive);
        EXPECT_EQ(p.b->Reason(), "the peer closed the connection");
    }
    {
        Pair p = Connect(100, 1 << 20);
        // One byte above the 100 that b accepts. The sender takes it, so the refusal has to come
        // from the receiving end.
        ASSERT_TRUE(p.a->Send(std::vector<uint8_t>(101, 1)));
        p.a->Flush();
        bool alive = true;
        for (int i = 0; i < 100 && alive; ++i) {
            plat::PollEntry e{p.b->Fd(), true, false};
            plat::PollSockets(&e, 1, 10);
            if (e.readable) alive = p.b->Receive();
        }
        EXPECT_FALSE(alive);
        EXPECT_TRUE(p.b->StreamBroken());
        EXPECT_NE(p.b->Reason().find("101 bytes"), std::string::npos) << p.b->Reason();
    }
}

TEST(ConnectionTest, APeerThatDoesNotReadIsCutOff) {
    // The queue holds 256 KiB, which is 16 chunks of 16 KiB, and b never calls Receive.
    Pair p = Connect(1 << 20, 256 * 1024);
    const std::vector<uint8_t> chunk(16 * 1024, 3);
    bool sending = true;
    int sent = 0;
    // The bound only ends a run in which Send never refuses: 10000 chunks are about 156 MiB, meant
    // to exceed what kernel and queue hold together.
    for (; sent < 10000 && sending; ++sent) {
        sending = p.a->Send(chunk);
        p.a->Flush(); // the kernel's buffers fill, then the queue
    }
    EXPECT_FALSE(sending);
    EXPECT_FALSE(p.a->Open());
    EXPECT_EQ(p.a->Reason(), "the peer does not read what it is sent");
}

TEST(ConnectionTest, ConnectAndListenFailWithAReason) {
    std::string err;
    uint16_t port = 0;
    const int l = plat::TcpListen("127.0.0.1", 0, 1, &port, &err);
    ASSERT_GE(l, 0);
    plat::SocketClose(l); // nobody listens on the port now
    EXPECT_EQ(plat::TcpConnect("127.0.0.1", port, 1000, &err), -1);
    EXPECT_NE(err.find("connect"), std::string::npos) << err;
    // The top-level domain .invalid is reserved, so no real host can answer to this name.
    EXPECT_EQ(plat::TcpListen("no.such.host.invalid", 0, 1, &port, &err), -1);
    EXPECT_FALSE(err.empty());
}

TEST(SecureRandomTest, BytesDifferAndTheFailPointRefuses) {
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> b(16);
        ASSERT_TRUE(plat::SecureRandom(b.data(), b.size()));
        seen.insert(b);
    }
    EXPECT_EQ(seen.size(), 100u);
    plat::SetFailPoint("random.secure");
    uint8_t b[4];
    // EXPECT, because a failing ASSERT would leave the test before the fail point is cleared.
    EXPECT_FALSE(plat::SecureRandom(b, sizeof b));
    plat::ClearFailPoint("random.secure");
}

} // namespace
