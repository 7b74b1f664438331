// Fixed texts of the network subsystem, each written out once.
// The other tests compare what the code logs or sends with these same constants, so a slip in
// a constant shows here and nowhere else.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "net/NetBuildSettings.h"
#include "tests/support/PinnedTexts.h"

namespace net::settings {
namespace {

using reelhost::test::PinnedText;

const PinnedText kTexts[] = {
    {"kOverflowMessage", kOverflowMessage, "Arithmetic operation resulted in an overflow."},
    {"kPositiveOverflowMessage", kPositiveOverflowMessage, "Positive overflow in constructor."},
    {"kNegativeUnderflowMessage", kNegativeUnderflowMessage, "Negative underflow in constructor."},
    {"kInvalidTextMessage", kInvalidTextMessage, "Invalid string in constructor."},
    {"kByteOverflowMessage", kByteOverflowMessage, "Byte overflow in constructor."},
    {"kIncrementOverflowMessage", kIncrementOverflowMessage, "Overflow in ++."},
    {"kDecrementUnderflowMessage", kDecrementUnderflowMessage, "Underflow in --."},
    {"kMultiplicationOverflowMessage", kMultiplicationOverflowMessage, "Multiplication overflow."},
    {"kNegationOverflowMessage", kNegationOverflowMessage, "Overflow in negation."},
    {"kRadixMessage", kRadixMessage, "Radix must be >= 2 and <= 36"},
    {"kPositiveExponentMessage", kPositiveExponentMessage, "Positive exponents only."},
    {"kBitCountMessage", kBitCountMessage, "Number of required bits > maxLength."},
    {"kNoInverseMessage", kNoInverseMessage, "No inverse!"},
    {"kOddOnlyMessage", kOddOnlyMessage, "Jacobi defined only for odd integers."},
    {"kDivideByZeroMessage", kDivideByZeroMessage, "Division by zero."},
    {"kModulusTooLongMessage", kModulusTooLongMessage, "Modulus longer than 34 words."},
    {"kBitIndexMessage", kBitIndexMessage, "Bit index out of range."},
    {"kNoCoprimeMessage", kNoCoprimeMessage, "No coprime number found."},
    {"kCipherKeyLengthMessage", kCipherKeyLengthMessage, "The packet cipher key must be 16 bytes long."},
    {"kCipherCyclesMessage", kCipherCyclesMessage, "The packet cipher runs 1 to 64 cycles."},
    {"kBytesToHexFormat", kBytesToHexFormat, "%02X"},
    {"kSelfTestFailedText", kSelfTestFailedText, "RSA self test failed:"},
    {"kSelfTestValueSuffix", kSelfTestValueSuffix, " does not survive encryption and decryption."},
    {"kReceiveFailedLine", kReceiveFailedLine, "Receive failed: {0} ({1})"},
    {"kSendFailedLine", kSendFailedLine, "Send failed: {0} ({1})"},
    {"kBodyTooLongLine", kBodyTooLongLine, "Packet body of {0} bytes is too long; closing {1}"},
    {"kBodyTooLargeMessage", kBodyTooLargeMessage, " bytes is longer than the 60000 bytes a receiver accepts."},
    {"kQueueFullLine", kQueueFullLine, "Send queue full: dropped packet {0} of {1} bytes to {2}"},
    {"kConnectLine", kConnectLine, "Connecting to {0}"},
    {"kConnectPendingLine", kConnectPendingLine, "Connect to {0}: socket error {1}"},
    {"kConnectGaveUpLine", kConnectGaveUpLine, "Connect to {0} failed {1} times; giving up"},
    {"kSocketConnectedLine", kSocketConnectedLine, "Socket connected to {0}"},
    {"kOnConnectedLine", kOnConnectedLine, "Connected to {0}"},
    {"kAwaitingKeyLine", kAwaitingKeyLine, "Connected to {0}; waiting for the key reply"},
    {"kHandshakeLine", kHandshakeLine, "Sending the key exchange request to {0}"},
    {"kKeysMadeLine", kKeysMadeLine, "RSA keys generated"},
    {"kKeyPartsLine", kKeyPartsLine, "Modulus of {0} bytes, exponent of {1} bytes"},
    {"kHandshakeSentLine", kHandshakeSentLine, "Key exchange request of {0} bytes queued"},
    {"kUnkeyedPacketDroppedLine", kUnkeyedPacketDroppedLine, "Packet {0} of {1} bytes from {2} came before the key reply; dropped"},
    {"kEmptyKeyReplyMessage", kEmptyKeyReplyMessage, "The key reply is empty."},
    {"kKeyReplyTooLargeMessage", kKeyReplyTooLargeMessage, "The key reply is not below the modulus."},
    {"kDispatchLine", kDispatchLine, "Packet from {0}: {1} bytes"},
    {"kHandshakeReplyLine", kHandshakeReplyLine, "Key reply from {0}: {1} bytes"},
    {"kFailLine", kFailLine, "Connection to {0} failed"},
    {"kDisconnectLine", kDisconnectLine, "Connection to {0} closed by the peer"},
    {"kCloseSocketLine", kCloseSocketLine, "Closing the socket to {0}"},
    {"kHubDuplicateLine", kHubDuplicateLine, "ConnectionHub: a second hub woke; it takes over"},
    {"kResolveErrorMessage", kResolveErrorMessage, "Could not resolve the host name: "},
    {"kBadPortMessage", kBadPortMessage, "Port out of range: "},
    {"kMissingBodyMessage", kMissingBodyMessage, "A packet needs a body."},
    {"kBadPacketIdMessage", kBadPacketIdMessage, "A packet id must be 0 to 65535, not "},
    {"kSlot3ConnectedLine", kSlot3ConnectedLine, "ConnectionHub: slot 3 connected"},
    {"kSlot3ClosedLine", kSlot3ClosedLine, "ConnectionHub: slot 3 closed"},
    {"kSlot3PacketLine", kSlot3PacketLine, "ConnectionHub: slot 3 packet "},
    {"kSlot3SendLine", kSlot3SendLine, "ConnectionHub: slot 3 send "},
    {"kZeroText", kZeroText, "0"},
    {"kMinusText", kMinusText, "-"},
    {"kDigitAlphabet", kDigitAlphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"kHexTopWordFormat", kHexTopWordFormat, "%X"},
    {"kHexWordFormat", kHexWordFormat, "%08X"},
};

TEST(NetTexts, EveryFixedTextReadsAsWritten) {
  reelhost::test::ExpectPinned(kTexts);
}

}  // namespace
}  // namespace net::settings
