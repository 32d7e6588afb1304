// The bytes a server or client receives: the first byte chooses the frame reader's bound and
// where the stream is split, the rest is the stream. Every whole frame goes through the reader of
// every message type; what one accepts must write out and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Net/Frame.h"
#include "Netplay/Protocol.h"

namespace {

template <typename M> void RoundTrip(const std::vector<uint8_t>& payload) {
    M m;
    std::string why;
    if (!netplay::Decode(payload, m, &why)) {
        if (why.empty()) std::abort(); // a refusal always says why
        return;
    }
    const std::vector<uint8_t> again = netplay::Encode(m);
    M back;
    if (!netplay::Decode(again, back, &why)) std::abort();
    if (netplay::Encode(back) != again) std::abort();
}

void AllReaders(const std::vector<uint8_t>& p) {
    RoundTrip<netplay::HelloMsg>(p);
    RoundTrip<netplay::WelcomeMsg>(p);
    RoundTrip<netplay::HostMsg>(p);
    RoundTrip<netplay::JoinMsg>(p);
    RoundTrip<netplay::RejoinMsg>(p);
    RoundTrip<netplay::SetSeatMsg>(p);
    RoundTrip<netplay::IntentMsg>(p);
    RoundTrip<netplay::ErrorMsg>(p);
    RoundTrip<netplay::JoinedMsg>(p);
    RoundTrip<netplay::RoomMsg>(p);
    RoundTrip<netplay::StateMsg>(p);
    RoundTrip<netplay::EventMsg>(p);
    std::string why;
    netplay::DecodeEmpty(p, netplay::MsgType::Start, &why);
    netplay::DecodeEmpty(p, netplay::MsgType::Leave, &why);
    netplay::MsgType type;
    netplay::PeekType(p, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool serverBound = (data[0] & 1) != 0;
    const size_t split = 1 + (data[0] >> 1);
    net::FrameReader reader(serverBound ? netplay::kMaxClientPayload : netplay::kMaxServerPayload);
    std::vector<uint8_t> payload;
    for (size_t at = 1; at < size; at += split) {
        const size_t n = size - at < split ? size - at : split;
        const bool fed = reader.Feed(data + at, n);
        while (reader.Next(payload)) {
            if (payload.empty() || payload.size() > reader.MaxPayload()) std::abort();
            AllReaders(payload);
        }
        if (!fed) {
            if (!reader.Broken() || reader.Error().empty()) std::abort();
            break;
        }
    }
    // The same bytes as one payload, without the frame.
    AllReaders(std::vector<uint8_t>(data + 1, data + size));
    return 0;
}
