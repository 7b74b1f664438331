#pragma once
// Fixed texts and limits of the network subsystem, named by role. Nothing here is secret:
// keys and endpoints come from the settings file.
#include <string_view>

#include "core/settings/SettingsKeys.h"

namespace net::settings {

// Big-number errors.
inline constexpr std::string_view kOverflowMessage = "Arithmetic operation resulted in an overflow.";
inline constexpr std::string_view kPositiveOverflowMessage = "Positive overflow in constructor.";
inline constexpr std::string_view kNegativeUnderflowMessage = "Negative underflow in constructor.";
inline constexpr std::string_view kInvalidTextMessage = "Invalid string in constructor.";
inline constexpr std::string_view kByteOverflowMessage = "Byte overflow in constructor.";
inline constexpr std::string_view kIncrementOverflowMessage = "Overflow in ++.";
inline constexpr std::string_view kDecrementUnderflowMessage = "Underflow in --.";
inline constexpr std::string_view kMultiplicationOverflowMessage = "Multiplication overflow.";
inline constexpr std::string_view kNegationOverflowMessage = "Overflow in negation.";
inline constexpr std::string_view kRadixMessage = "Radix must be >= 2 and <= 36";
inline constexpr std::string_view kPositiveExponentMessage = "Positive exponents only.";
inline constexpr std::string_view kBitCountMessage = "Number of required bits > maxLength.";
inline constexpr std::string_view kNoInverseMessage = "No inverse!";
inline constexpr std::string_view kOddOnlyMessage = "Jacobi defined only for odd integers.";
inline constexpr std::string_view kDivideByZeroMessage = "Division by zero.";
inline constexpr std::string_view kModulusTooLongMessage = "Modulus longer than 34 words.";
inline constexpr std::string_view kBitIndexMessage = "Bit index out of range.";
inline constexpr std::string_view kNoCoprimeMessage = "No coprime number found.";
// Packet cipher.
inline constexpr std::string_view kCipherKeyLengthMessage = "The packet cipher key must be 16 bytes long.";
inline constexpr std::string_view kCipherCyclesMessage = "The packet cipher runs 1 to 64 cycles.";

// RSA key set.
inline constexpr std::string_view kPrimePSetting = core::settings::kRsaPrimePSetting;
inline constexpr std::string_view kPrimeQSetting = core::settings::kRsaPrimeQSetting;
inline constexpr const char* kBytesToHexFormat = "%02X";
inline constexpr std::string_view kSelfTestFailedText = "RSA self test failed:";
inline constexpr std::string_view kSelfTestValueSuffix = " does not survive encryption and decryption.";

// Packet stream warnings (composite formats of the network log).
inline constexpr std::string_view kReceiveFailedLine = "Receive failed: {0} ({1})";
inline constexpr std::string_view kSendFailedLine = "Send failed: {0} ({1})";
inline constexpr std::string_view kBodyTooLongLine = "Packet body of {0} bytes is too long; closing {1}";
inline constexpr std::string_view kBodyTooLargeMessage = " bytes is longer than the 60000 bytes a receiver accepts.";
inline constexpr std::string_view kQueueFullLine = "Send queue full: dropped packet {0} of {1} bytes to {2}";

// Connection debug lines (composite formats of the network log).
inline constexpr std::string_view kConnectLine = "Connecting to {0}";
inline constexpr std::string_view kConnectPendingLine = "Connect to {0}: socket error {1}";
inline constexpr std::string_view kConnectGaveUpLine = "Connect to {0} failed {1} times; giving up";
inline constexpr std::string_view kSocketConnectedLine = "Socket connected to {0}";
inline constexpr std::string_view kOnConnectedLine = "Connected to {0}";
inline constexpr std::string_view kAwaitingKeyLine = "Connected to {0}; waiting for the key reply";
inline constexpr std::string_view kHandshakeLine = "Sending the key exchange request to {0}";
inline constexpr std::string_view kKeysMadeLine = "RSA keys generated";
inline constexpr std::string_view kKeyPartsLine = "Modulus of {0} bytes, exponent of {1} bytes";
inline constexpr std::string_view kHandshakeSentLine = "Key exchange request of {0} bytes queued";
inline constexpr std::string_view kUnkeyedPacketDroppedLine =
    "Packet {0} of {1} bytes from {2} came before the key reply; dropped";
inline constexpr std::string_view kEmptyKeyReplyMessage = "The key reply is empty.";
inline constexpr std::string_view kKeyReplyTooLargeMessage = "The key reply is not below the modulus.";
inline constexpr std::string_view kDispatchLine = "Packet from {0}: {1} bytes";
inline constexpr std::string_view kHandshakeReplyLine = "Key reply from {0}: {1} bytes";
inline constexpr std::string_view kFailLine = "Connection to {0} failed";
inline constexpr std::string_view kDisconnectLine = "Connection to {0} closed by the peer";
inline constexpr std::string_view kCloseSocketLine = "Closing the socket to {0}";

// Connection hub: engine log lines and errors.
inline constexpr std::string_view kHubDuplicateLine = "ConnectionHub: a second hub woke; it takes over";
inline constexpr std::string_view kResolveErrorMessage = "Could not resolve the host name: ";
inline constexpr std::string_view kBadPortMessage = "Port out of range: ";
inline constexpr std::string_view kMissingBodyMessage = "A packet needs a body.";
inline constexpr std::string_view kBadPacketIdMessage = "A packet id must be 0 to 65535, not ";
inline constexpr std::string_view kSlot3ConnectedLine = "ConnectionHub: slot 3 connected";
inline constexpr std::string_view kSlot3ClosedLine = "ConnectionHub: slot 3 closed";
inline constexpr std::string_view kSlot3PacketLine = "ConnectionHub: slot 3 packet ";
inline constexpr std::string_view kSlot3SendLine = "ConnectionHub: slot 3 send ";

// Texts of numbers.
inline constexpr std::string_view kZeroText = "0";
inline constexpr std::string_view kMinusText = "-";
inline constexpr std::string_view kDigitAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr const char* kHexTopWordFormat = "%X";
inline constexpr const char* kHexWordFormat = "%08X";

}  // namespace net::settings
