/*
 * Turns a connection's byte frames into a queue of decoded server messages and sends encoded ones
 * the other way. Poll drives it: it waits on the socket, passes each complete payload to Take,
 * flushes pending output and tells whether the connection is still alive. Take decodes the
 * payload, refreshes the kept room, state or seat, and appends to the inbox that Next empties, so
 * new messages appear only after a Poll.
 */
#include "Netplay/Client.h"

#include "Platform/Base/PlatNet.h"

namespace netplay {

bool NetClient::Connect(const std::string& host, uint16_t port, int timeoutMs, std::string* why, bool hello) {
    Close();
    const int fd = plat::TcpConnect(host.c_str(), port, timeoutMs, why);
    if (fd < 0) return false;
    conn_ = std::make_unique<net::Connection>(fd, kMaxServerPayload, 256 * 1024);
    if (hello) Send(Encode(HelloMsg{kProtocolVersion, "corvellan"}));
    return true;
}

// Drops the connection only; messages already in the inbox can still be taken with Next.
void NetClient::Close() {
    conn_.reset();
}

void NetClient::Send(const std::vector<uint8_t>& payload) {
    if (conn_ && conn_->Open()) conn_->Send(payload);
}

bool NetClient::WriteBytes(const std::vector<uint8_t>& bytes) {
    if (!Connected()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // The socket may accept just part of the bytes, so done advances by what was written and
        // the loop offers the rest.
        const long put = plat::SocketWrite(conn_->Fd(), bytes.data() + done, bytes.size() - done);
        if (put == plat::kSocketWouldBlock) {
            plat::PollEntry e{conn_->Fd(), false, true};
            plat::PollSockets(&e, 1, 100);
            continue;
        }
        if (put < 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

void NetClient::SendIntent(const corv::Intent& intent) {
    // Before any State has arrived the turn sent is 0, the default of StateMsg.
    IntentMsg m;
    m.turn = state_.turn;
    m.intent = intent;
    Send(Encode(m));
}

void NetClient::Take(const std::vector<uint8_t>& payload) {
    // Decoding into a fresh message, copied to the kept one only on success, keeps a half-read
    // payload from spoiling the last good state.
    ClientMessage m;
    m.raw = payload;
    std::string why;
    bool ok = PeekType(payload, m.type);
    if (ok) {
        switch (m.type) {
        case MsgType::Welcome:
            ok = Decode(payload, m.welcome, &why);
            break;
        case MsgType::Error:
            ok = Decode(payload, m.error, &why);
            break;
        case MsgType::Joined:
            ok = Decode(payload, m.joined, &why);
            if (ok) {
                joined_ = m.joined;
                hasJoined_ = true;
            }
            break;
        case MsgType::Room:
            ok = Decode(payload, m.room, &why);
            if (ok) {
                room_ = m.room;
                hasRoom_ = true;
            }
            break;
        case MsgType::State:
            ok = Decode(payload, m.state, &why);
            if (ok) {
                state_ = m.state;
                hasState_ = true;
            }
            break;
        case MsgType::Event:
            ok = Decode(payload, m.event, &why);
            break;
        default:
            ok = false;
            why = "a message only clients send";
            break;
        }
    } else {
        why = "unknown message type";
    }
    if (!ok) {
        fault_ = why;
        return;
    }
    inbox_.push_back(std::move(m));
}

bool NetClient::Poll(int waitMs) {
    if (!Connected()) return false;
    plat::PollEntry e;
    e.fd = conn_->Fd();
    e.wantRead = true;
    e.wantWrite = conn_->WantsWrite();
    plat::PollSockets(&e, 1, waitMs);
    bool alive = true;
    if (e.readable || e.failed) alive = conn_->Receive();
    std::vector<uint8_t> payload;
    // Runs even after Receive has failed, so frames that came in complete before the break still
    // reach the inbox.
    while (conn_->Next(payload))
        Take(payload);
    if (conn_->WantsWrite() && !conn_->Flush()) alive = false;
    if (!alive) {
        conn_->Close();
        return false;
    }
    return true;
}

bool NetClient::Next(ClientMessage& m) {
    if (inbox_.empty()) return false;
    m = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
}

} // namespace netplay
