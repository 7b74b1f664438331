// Fixed texts of the host's core, each written out once.
// The other tests compare what the code logs or sends with these same constants, so a slip in
// a constant shows here and nowhere else.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "core/settings/CoreSettings.h"
#include "tests/support/PinnedTexts.h"

namespace core::settings {
namespace {

using reelhost::test::PinnedText;

const PinnedText kTexts[] = {
    {"kMainScript", kMainScript, "Main"},
    {"kMainFunction", kMainFunction, "Main"},
    {"kStartScript", kStartScript, "Start"},
    {"kStartFunction", kStartFunction, "Run"},
    {"kCreateInstanceFunction", kCreateInstanceFunction, "CreateInstance"},
    {"kSceneLoadedFunction", kSceneLoadedFunction, "OnSceneLoaded"},
    {"kScriptSuffix", kScriptSuffix, ".lua"},
    {"kAssetSuffix", kAssetSuffix, ".bytes"},
    {"kResourcesScriptPrefix", kResourcesScriptPrefix, "Lua/"},
    {"kSearchPlaceholder", kSearchPlaceholder, "?"},
    {"kScriptBundlePrefix", kScriptBundlePrefix, "lua"},
    {"kBundleSeparator", kBundleSeparator, "_"},
    {"kBundleExtension", kBundleExtension, ".bundle"},
    {"kJsonModule", kJsonModule, "cjson"},
    {"kJsonSafeModule", kJsonSafeModule, "cjson.safe"},
    {"kProtoLoaderField", kProtoLoaderField, "load"},
    {"kProtoResource", kProtoResource, "Lua/Proto/Protos"},
    {"kScriptFolder", kScriptFolder, "Lua"},
    {"kSchemaSubfolder", kSchemaSubfolder, "Proto"},
    {"kEditorSearchSuffix", kEditorSearchSuffix, "/Lua/?.lua"},
    {"kEditorGamesFolder", kEditorGamesFolder, "/Games"},
    {"kImageFolderSuffix", kImageFolderSuffix, "/ImageCache/"},
    {"kLoadingImageKey", kLoadingImageKey, "LoadingImageUrl"},
    {"kClientTag", kClientTag, "reelhost-ios"},
    {"kDataFolderSuffix", kDataFolderSuffix, "/GameData"},
    {"kPersistentFolder", kPersistentFolder, "Persistent"},
    {"kIphoneStreamingSuffix", kIphoneStreamingSuffix, "/Raw"},
    {"kAndroidStreamingPrefix", kAndroidStreamingPrefix, "jar:file://"},
    {"kAndroidStreamingSuffix", kAndroidStreamingSuffix, "!/assets"},
    {"kOtherStreamingSuffix", kOtherStreamingSuffix, "/StreamingAssets"},
    {"kLocalFileUrlPrefix", kLocalFileUrlPrefix, "file://"},
    {"kPlayerFileUrlPrefix", kPlayerFileUrlPrefix, "file:///"},
    {"kEditorPlatformSuffix", kEditorPlatformSuffix, "Assets/StreamingAssets/"},
    {"kEditorContentMarker", kEditorContentMarker, "version.json"},
    {"kEditorGameDataSuffix", kEditorGameDataSuffix, "/Lua"},
    {"kFileErrorPrefix", kFileErrorPrefix, "GameUtility file operation failed: "},
    {"kFileMd5ErrorPrefix", kFileMd5ErrorPrefix, "GameUtility.FileMd5 failed: "},
    {"kGunzipLimitMessage", kGunzipLimitMessage, "gzip data expands past the limit of "},
    {"kLogFolder", kLogFolder, "Logs"},
    {"kLogFilePrefix", kLogFilePrefix, "game_"},
    {"kLogFileTimeFormat", kLogFileTimeFormat, "%Y%m%d_%H%M%S"},
    {"kLogFileExtension", kLogFileExtension, ".log"},
    {"kRunStartedLine", kRunStartedLine, "==== reelhost run started "},
    {"kLogFileLine", kLogFileLine, "GameLog: writing to "},
    {"kTickMessage", kTickMessage, "Tick"},
    {"kCoroutineHostDuplicate", kCoroutineHostDuplicate, "CoroutineHost: a second instance woke up; it takes over"},
    {"kTickTargetMissing", kTickTargetMissing, "CoroutineHost: a tick entry has no target; it is skipped"},
    {"kTickTargetFailed", kTickTargetFailed, "CoroutineHost: a tick target failed"},
    {"kMainThreadQueueObject", kMainThreadQueueObject, "MainThreadQueue"},
    {"kEnqueueParameter", kEnqueueParameter, "action"},
    {"kListenerFailurePrefix", kListenerFailurePrefix, "MainThreadQueue listener failed: "},
    {"kListenerFailureSeparator", kListenerFailureSeparator, "\n"},
    {"kActionFailurePrefix", kActionFailurePrefix, "MainThreadQueue action failed: "},
    {"kScriptErrorStackSeparator", kScriptErrorStackSeparator, "\n"},
    {"kScriptDecodeErrorHead", kScriptDecodeErrorHead, "cannot decode script "},
    {"kScriptDecodeErrorTail", kScriptDecodeErrorTail, ": wrong scriptKey or damaged file"},
    {"kReportHeadLabel", kReportHeadLabel, "code="},
    {"kReportUserLabel", kReportUserLabel, "user="},
    {"kReportBodyLabel", kReportBodyLabel, "error="},
    {"kReportRawLabel", kReportRawLabel, "raw="},
    {"kReportFailureLabel", kReportFailureLabel, "ErrorReporter: report failed: "},
    {"kReportDropped", kReportDropped, "ErrorReporter: too many reports in flight; report dropped"},
    {"kNativeIdKey", kNativeIdKey, "id"},
    {"kNativeErrorKey", kNativeErrorKey, "error"},
    {"kNativeCodeKey", kNativeCodeKey, "code"},
    {"kNativeArrivalLine", kNativeArrivalLine, "NativeMessageRouter: native message received"},
    {"kNativeUnknownIdPrefix", kNativeUnknownIdPrefix, "NativeMessageRouter: no request waits for id "},
    {"kNativeNullErrorPrefix", kNativeNullErrorPrefix, "NativeMessageRouter: null error for request "},
    {"kNativeReceiverObject", kNativeReceiverObject, "NativeMessageReceiver"},
    {"kNativeReceiveA", kNativeReceiveA, "ReceiveA"},
    {"kNativeReceiveB", kNativeReceiveB, "ReceiveB"},
    {"kNativeReceiveC", kNativeReceiveC, "ReceiveC"},
    {"kNetLogFolder", kNetLogFolder, "NetLogs"},
    {"kNetLogAllLinesFile", kNetLogAllLinesFile, "net.log"},
    {"kNetLogWarningsFile", kNetLogWarningsFile, "net-warnings.log"},
    {"kNetLogFormatErrorSource", kNetLogFormatErrorSource, "core"},
    {"kLuaAwake", kLuaAwake, "Awake"},
    {"kLuaOnEnable", kLuaOnEnable, "OnEnable"},
    {"kLuaStart", kLuaStart, "Start"},
    {"kLuaLateStart", kLuaLateStart, "LateStart"},
    {"kLuaOnDisable", kLuaOnDisable, "OnDisable"},
    {"kLuaOnDestroy", kLuaOnDestroy, "OnDestroy"},
    {"kLuaDispose", kLuaDispose, "Dispose"},
    {"kSendLuaMessage", kSendLuaMessage, "SendLuaMessage"},
    {"kLuaAlreadyBound", kLuaAlreadyBound, "LuaComponent: already bound; the second Bind is refused on "},
    {"kLuaNoClassName", kLuaNoClassName, "LuaComponent: no Lua class name is set on "},
    {"kLuaCreateFailed", kLuaCreateFailed, "LuaComponent: CreateInstance gave no table for the Lua class "},
    {"kBinderComponentMissing", kBinderComponentMissing, " is not a component of the LuaObjectBinder target"},
    {"kLuaComponentMissing", kLuaComponentMissing, "no LuaComponent on the game object "},
    {"kLuaOnApplicationPause", kLuaOnApplicationPause, "OnApplicationPause"},
    {"kLuaOnApplicationFocus", kLuaOnApplicationFocus, "OnApplicationFocus"},
    {"kLuaOnApplicationQuit", kLuaOnApplicationQuit, "OnApplicationQuit"},
    {"kLuaUpdate", kLuaUpdate, "Update"},
    {"kLuaLateUpdate", kLuaLateUpdate, "LateUpdate"},
    {"kLuaOnBackKey", kLuaOnBackKey, "OnBackKey"},
    {"kLuaOnMenuKey", kLuaOnMenuKey, "OnMenuKey"},
    {"kDefaultLanguage", kDefaultLanguage, "ar"},
    {"kTextTableName", kTextTableName, "LocalizedTexts"},
    {"kTextTableMissing", kTextTableMissing, "TextLocalizer: the global text table LocalizedTexts is missing"},
    {"kTextMissingSuffix", kTextMissingSuffix, ": no text in the current language"},
    {"kNoScriptState", kNoScriptState, "TextLocalizer: the script host has no Lua state"},
    {"kNoTextTable", kNoTextTable, "TextLocalizer: there is no text table"},
    {"kDeviceIdKey", kDeviceIdKey, "DeviceId"},
    {"kShareLogLine", kShareLogLine, "GameUtility: share requested"},
    {"kHttpPrefix", kHttpPrefix, "http"},
    {"kVersionSeparator", kVersionSeparator, "."},
    {"kScriptFunctionSeparator", kScriptFunctionSeparator, "."},
    {"kNoDeviceServices", kNoDeviceServices, ": no device services are installed"},
    {"kNoBundleManager", kNoBundleManager, ": there is no bundle manager"},
    {"kNoPrefabLoader", kNoPrefabLoader, ": there is no prefab loader"},
    {"kNoScriptHost", kNoScriptHost, ": there is no script host"},
    {"kNoCoroutineHost", kNoCoroutineHost, ": there is no coroutine host"},
    {"kRoutineStarted", kRoutineStarted, "ScriptRoutine: the routine was started already"},
    {"kEchoBytesPrefix", kEchoBytesPrefix, "ManagerAccess.EchoBytes: "},
    {"kEchoBytesSuffix", kEchoBytesSuffix, " bytes"},
    {"kEchoTextLabel", kEchoTextLabel, "ManagerAccess.EchoText: "},
    {"kEchoTextLengthLabel", kEchoTextLengthLabel, " length "},
    {"kNoContentLoader", kNoContentLoader, ": there is no content loader"},
    {"kOutsideDataRoot", kOutsideDataRoot, " is outside the data root "},
    {"kOutsideDataRootHint", kOutsideDataRootHint, "; give a name under GameUtility.DataRoot (no '..' that climbs out of it)"},
    {"kCannotWriteFile", kCannotWriteFile, "cannot write the file "},
};

TEST(CoreTexts, EveryFixedTextReadsAsWritten) {
  reelhost::test::ExpectPinned(kTexts);
  EXPECT_EQ(kLuaMessageSeparator, ';');
  EXPECT_EQ(kGunzipOutputLimit, 64u * 1024 * 1024);
  EXPECT_EQ(kMinimumDeviceIdLength, 10u);
  EXPECT_EQ(kHttpGetTimeoutSeconds, 30);
  EXPECT_EQ(kReportableErrorLength, 81u);
}

}  // namespace
}  // namespace core::settings
