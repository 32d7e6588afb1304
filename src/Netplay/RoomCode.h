// Room codes and seat tokens. A room code is six letters of an alphabet without letters that
// read alike (no I/L, O/Q, B, G, S, Z); a person types it from another screen or hears it. A seat
// token is 16 bytes of the system's cryptographic generator: who holds it may take the seat back
// after a dropped connection. Both come from plat::SecureRandom, never from the game's generator.
#pragma once

#include <string>

#include "Netplay/Protocol.h"

namespace netplay {

constexpr int kRoomCodeLength = 6;
constexpr const char* kRoomCodeLetters = "ACDEFHJKMNPRTUVWXY";

// A new random code; "" when the generator refuses.
std::string NewRoomCode();
// Upper-cases and checks a typed code: true and the canonical code in *out when it has the
// length and only letters of the alphabet.
bool NormalizeRoomCode(const std::string& typed, std::string* out);
bool NewToken(Token& token);
// Compares in time independent of where the tokens differ.
bool SameToken(const Token& a, const Token& b);
std::string TokenHex(const Token& t);
bool TokenFromHex(const std::string& hex, Token& t);

} // namespace netplay
