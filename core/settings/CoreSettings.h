#pragma once
// Fixed texts of the host's core, by role. Texts that scripts, content or servers must match are
// listed in the README.
#include <cstddef>
#include <string_view>

#include "core/settings/SettingsKeys.h"

namespace core::settings {

// Scripts.
inline constexpr std::string_view kMainScript = "Main";
inline constexpr std::string_view kMainFunction = "Main";
inline constexpr std::string_view kStartScript = "Start";
inline constexpr std::string_view kStartFunction = "Run";
inline constexpr std::string_view kCreateInstanceFunction = "CreateInstance";
inline constexpr std::string_view kSceneLoadedFunction = "OnSceneLoaded";
inline constexpr std::string_view kScriptSuffix = ".lua";
inline constexpr std::string_view kAssetSuffix = ".bytes";
inline constexpr std::string_view kResourcesScriptPrefix = "Lua/";
inline constexpr std::string_view kSearchPlaceholder = "?";
inline constexpr std::string_view kScriptBundlePrefix = "lua";
inline constexpr std::string_view kBundleSeparator = "_";
inline constexpr std::string_view kBundleExtension = ".bundle";
inline constexpr std::string_view kJsonModule = "cjson";
inline constexpr std::string_view kJsonSafeModule = "cjson.safe";
inline constexpr std::string_view kProtoLoaderField = "load";
inline constexpr const char* kProtoResource = "Lua/Proto/Protos";
// The scripts' schema folder inside their folder (editor: <data path>/Lua/Proto); `pb.load(name)`
// takes names relative to it on every path.
inline constexpr std::string_view kScriptFolder = "Lua";
inline constexpr std::string_view kSchemaSubfolder = "Proto";
inline constexpr size_t kReportableErrorLength = 81;
inline constexpr std::string_view kEditorSearchSuffix = "/Lua/?.lua";
inline constexpr std::string_view kEditorGamesFolder = "/Games";

// Start-up.
inline constexpr std::string_view kImageFolderSuffix = "/ImageCache/";
inline constexpr std::string_view kLoadingImageKey = "LoadingImageUrl";

// Build flags.
inline constexpr std::string_view kClientTag = "reelhost-ios";
inline constexpr std::string_view kDataFolderSuffix = "/GameData";

// Folders under the engine's paths.
inline constexpr std::string_view kPersistentFolder = "Persistent";
inline constexpr std::string_view kIphoneStreamingSuffix = "/Raw";
inline constexpr std::string_view kAndroidStreamingPrefix = "jar:file://";
inline constexpr std::string_view kAndroidStreamingSuffix = "!/assets";
inline constexpr std::string_view kOtherStreamingSuffix = "/StreamingAssets";
inline constexpr std::string_view kLocalFileUrlPrefix = "file://";
inline constexpr std::string_view kPlayerFileUrlPrefix = "file:///";
inline constexpr std::string_view kEditorPlatformSuffix = "Assets/StreamingAssets/";
inline constexpr std::string_view kEditorContentMarker = "version.json";
inline constexpr std::string_view kEditorGameDataSuffix = "/Lua";

// Log and error texts of the file helpers.
inline constexpr std::string_view kFileErrorPrefix = "GameUtility file operation failed: ";
inline constexpr std::string_view kFileMd5ErrorPrefix = "GameUtility.FileMd5 failed: ";
// GameUtility.GunzipText: the most text one stream may expand to, and the error past it.
inline constexpr std::size_t kGunzipOutputLimit = 64u * 1024 * 1024;
inline constexpr std::string_view kGunzipLimitMessage = "gzip data expands past the limit of ";

// The game log's files under the data root. Names sort by creation time in ordinal order.
inline constexpr std::string_view kLogFolder = "Logs";
inline constexpr std::string_view kLogFilePrefix = "game_";
inline constexpr std::string_view kLogFileTimeFormat = "%Y%m%d_%H%M%S";  // then "_" and milliseconds
inline constexpr std::string_view kLogFileExtension = ".log";
// The first lines of every run: the start line (then the local date and time) and the file's path.
inline constexpr std::string_view kRunStartedLine = "==== reelhost run started ";
inline constexpr std::string_view kLogFileLine = "GameLog: writing to ";

// Coroutine host.
inline constexpr std::string_view kTickMessage = "Tick";
inline constexpr std::string_view kCoroutineHostDuplicate = "CoroutineHost: a second instance woke up; it takes over";
inline constexpr std::string_view kTickTargetMissing = "CoroutineHost: a tick entry has no target; it is skipped";
inline constexpr std::string_view kTickTargetFailed = "CoroutineHost: a tick target failed";

// Main-thread queue.
inline constexpr std::string_view kMainThreadQueueObject = "MainThreadQueue";
inline constexpr std::string_view kEnqueueParameter = "action";
inline constexpr std::string_view kListenerFailurePrefix = "MainThreadQueue listener failed: ";
inline constexpr std::string_view kListenerFailureSeparator = "\n";
inline constexpr std::string_view kActionFailurePrefix = "MainThreadQueue action failed: ";

// Between a script error's message and its stack; also the line break of error reports.
inline constexpr std::string_view kScriptErrorStackSeparator = "\n";
// A marked script that does not decode: head, the script's name, tail.
inline constexpr std::string_view kScriptDecodeErrorHead = "cannot decode script ";
inline constexpr std::string_view kScriptDecodeErrorTail = ": wrong scriptKey or damaged file";

// Error reports (the address is the setting kErrorReportUrlSetting).
inline constexpr std::string_view kReportHeadLabel = "code=";
inline constexpr std::string_view kReportUserLabel = "user=";
inline constexpr std::string_view kReportBodyLabel = "error=";
inline constexpr std::string_view kReportRawLabel = "raw=";
inline constexpr std::string_view kReportFailureLabel = "ErrorReporter: report failed: ";
inline constexpr std::string_view kReportDropped = "ErrorReporter: too many reports in flight; report dropped";

}  // namespace core::settings

namespace core::settings {

// Native message router: the result message's keys, its log lines, and the receiver object's
// name and message names that native code sends to.
inline constexpr std::string_view kNativeIdKey = "id";
inline constexpr std::string_view kNativeErrorKey = "error";
inline constexpr std::string_view kNativeCodeKey = "code";
inline constexpr std::string_view kNativeArrivalLine = "NativeMessageRouter: native message received";
inline constexpr std::string_view kNativeUnknownIdPrefix = "NativeMessageRouter: no request waits for id ";
inline constexpr std::string_view kNativeNullErrorPrefix = "NativeMessageRouter: null error for request ";
inline constexpr std::string_view kNativeReceiverObject = "NativeMessageReceiver";
inline constexpr std::string_view kNativeReceiveA = "ReceiveA";
inline constexpr std::string_view kNativeReceiveB = "ReceiveB";
inline constexpr std::string_view kNativeReceiveC = "ReceiveC";

}  // namespace core::settings

namespace core::settings {

// Network log: the names of its two sinks (nothing is written under them) and the source
// line of a formatting error.
inline constexpr std::string_view kNetLogFolder = "NetLogs";
inline constexpr std::string_view kNetLogAllLinesFile = "net.log";
inline constexpr std::string_view kNetLogWarningsFile = "net-warnings.log";
inline constexpr std::string_view kNetLogFormatErrorSource = "core";

}  // namespace core::settings

namespace core::settings {

// Lua-bound components: the Lua functions the host calls on a bound table, by the engine message
// that calls them, and the error lines.
inline constexpr std::string_view kLuaAwake = "Awake";
inline constexpr std::string_view kLuaOnEnable = "OnEnable";
inline constexpr std::string_view kLuaStart = "Start";
inline constexpr std::string_view kLuaLateStart = "LateStart";
inline constexpr std::string_view kLuaOnDisable = "OnDisable";
inline constexpr std::string_view kLuaOnDestroy = "OnDestroy";
inline constexpr std::string_view kLuaDispose = "Dispose";
inline constexpr char kLuaMessageSeparator = ';';
// The engine message by name that carries a SendLuaMessage text.
inline constexpr std::string_view kSendLuaMessage = "SendLuaMessage";
inline constexpr std::string_view kLuaAlreadyBound = "LuaComponent: already bound; the second Bind is refused on ";
inline constexpr std::string_view kLuaNoClassName = "LuaComponent: no Lua class name is set on ";
inline constexpr std::string_view kLuaCreateFailed = "LuaComponent: CreateInstance gave no table for the Lua class ";
inline constexpr std::string_view kBinderComponentMissing = " is not a component of the LuaObjectBinder target";
inline constexpr std::string_view kLuaComponentMissing = "no LuaComponent on the game object ";

// Lua event forwarders.
inline constexpr std::string_view kLuaOnApplicationPause = "OnApplicationPause";
inline constexpr std::string_view kLuaOnApplicationFocus = "OnApplicationFocus";
inline constexpr std::string_view kLuaOnApplicationQuit = "OnApplicationQuit";
inline constexpr std::string_view kLuaUpdate = "Update";
inline constexpr std::string_view kLuaLateUpdate = "LateUpdate";
inline constexpr std::string_view kLuaOnBackKey = "OnBackKey";
inline constexpr std::string_view kLuaOnMenuKey = "OnMenuKey";

}  // namespace core::settings

namespace core::settings {

// Text localizer: the default language (the one whose texts are shaped for display), the
// scripts' global text table and the error lines.
inline constexpr std::string_view kDefaultLanguage = "ar";
inline constexpr std::string_view kTextTableName = "LocalizedTexts";
inline constexpr std::string_view kTextTableMissing = "TextLocalizer: the global text table LocalizedTexts is missing";
inline constexpr std::string_view kTextMissingSuffix = ": no text in the current language";
inline constexpr std::string_view kNoScriptState = "TextLocalizer: the script host has no Lua state";
inline constexpr std::string_view kNoTextTable = "TextLocalizer: there is no text table";

}  // namespace core::settings

namespace core::settings {

// Utility library, device and platform: the player preference of the device id, the share
// operations' info line, the GET helpers' time-out and the error texts of missing managers.
inline constexpr std::string_view kDeviceIdKey = "DeviceId";
inline constexpr size_t kMinimumDeviceIdLength = 10;
inline constexpr std::string_view kShareLogLine = "GameUtility: share requested";
inline constexpr int kHttpGetTimeoutSeconds = 30;
inline constexpr std::string_view kHttpPrefix = "http";
inline constexpr std::string_view kVersionSeparator = ".";
inline constexpr std::string_view kScriptFunctionSeparator = ".";
inline constexpr std::string_view kNoDeviceServices = ": no device services are installed";
inline constexpr std::string_view kNoBundleManager = ": there is no bundle manager";
inline constexpr std::string_view kNoPrefabLoader = ": there is no prefab loader";
inline constexpr std::string_view kNoScriptHost = ": there is no script host";
inline constexpr std::string_view kNoCoroutineHost = ": there is no coroutine host";
inline constexpr std::string_view kRoutineStarted = "ScriptRoutine: the routine was started already";

// Manager access: the echo lines and the missing content loader.
inline constexpr std::string_view kEchoBytesPrefix = "ManagerAccess.EchoBytes: ";
inline constexpr std::string_view kEchoBytesSuffix = " bytes";
inline constexpr std::string_view kEchoTextLabel = "ManagerAccess.EchoText: ";
inline constexpr std::string_view kEchoTextLengthLabel = " length ";
inline constexpr std::string_view kNoContentLoader = ": there is no content loader";

// Hooks: the warning of an empty hook, "HostHooks: the <name> hook is not installed; <what then>".
inline constexpr std::string_view kHookEmptyPrefix = "HostHooks: the ";
inline constexpr std::string_view kHookEmptyMiddle = " hook is not installed; ";

}  // namespace core::settings

namespace core::settings {

// Files written under the data root from names scripts give (snapshots, screenshots): the error
// for a name that leads out of it, and for a file that cannot be written.
inline constexpr std::string_view kOutsideDataRoot = " is outside the data root ";
inline constexpr std::string_view kOutsideDataRootHint = "; give a name under GameUtility.DataRoot (no '..' that climbs out of it)";
inline constexpr std::string_view kCannotWriteFile = "cannot write the file ";

}  // namespace core::settings
