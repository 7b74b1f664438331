#include "platform/ios/Clipboard.h"

#include <gmock/gmock.h>

#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "platform/ClipboardBridge.h"
#include "platform/PlatformLuaClasses.h"
#include "sim/ios/Pasteboard.h"
#include "tests/platform/DeviceFixture.h"

using namespace platform;
using platformtest::DeviceFixture;

namespace {

class ClipboardTest : public DeviceFixture {};

TEST_F(ClipboardTest, ExportedFunctionsCopyAndReadThePasteboard) {
  EXPECT_EQ(ClipboardGetText(), nullptr);
  ClipboardCopyText("invite code 42");
  EXPECT_EQ(sim::Pasteboard::General().String(), "invite code 42");
  EXPECT_EQ(Take(ClipboardGetText()), "invite code 42");
  ClipboardCopyText("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
  EXPECT_EQ(Take(ClipboardGetText()), "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
}

TEST_F(ClipboardTest, EmptyTextReadsAsNullAndNullCopiesNothing) {
  ClipboardCopyText("kept");
  ClipboardCopyText(nullptr);
  EXPECT_EQ(Take(ClipboardGetText()), "kept");
  ClipboardCopyText("");
  EXPECT_EQ(sim::Pasteboard::General().String(), "");
  EXPECT_EQ(ClipboardGetText(), nullptr);
}

TEST_F(ClipboardTest, BridgeCallsTheExportedFunctions) {
  EXPECT_EQ(ClipboardBridge::GetText(), std::nullopt);
  ClipboardBridge::CopyText("from the bridge");
  EXPECT_EQ(ClipboardBridge::GetText(), "from the bridge");
  ClipboardBridge::CopyText(std::nullopt);
  EXPECT_EQ(ClipboardBridge::GetText(), "from the bridge");
  ClipboardBridge::CopyText("");
  EXPECT_EQ(ClipboardBridge::GetText(), std::nullopt);
}

TEST_F(ClipboardTest, ScriptsUseTheBridgeThroughItsStaticFunctions) {
  luakit::ScriptStateOptions options;
  options.registerClasses = [](lua_State* L) { RegisterPlatformClasses(L); };
  luakit::ScriptState state(options);
  EXPECT_TRUE(state.RunChunk("return ClipboardBridge.GetText() == nil").front().ToBool());
  state.RunChunk("ClipboardBridge.CopyText('lua text')");
  EXPECT_EQ(sim::Pasteboard::General().String(), "lua text");
  EXPECT_EQ(state.RunChunk("return ClipboardBridge.GetText()").front().ToStringView(), "lua text");
  state.RunChunk("ClipboardBridge.CopyText(nil)");
  EXPECT_EQ(sim::Pasteboard::General().String(), "lua text");
  EXPECT_EQ(state.RunChunk("return tostring(ClipboardBridge.New())").front().ToStringView(), "ClipboardBridge");
  EXPECT_THROW(state.RunChunk("ClipboardBridge.CopyText({})"), luakit::ScriptError);
}

}  // namespace
