#pragma once
// Fixed texts of the content subsystem's build, by role. Texts that servers must match are listed
// in the README.
#include <cstdint>
#include <string_view>

namespace content::settings {

// Separates a text from the client tag (core::BuildFlags::ClientTag) in a tagged text.
inline constexpr std::string_view kClientTagSeparator = "@";
// The settings key of the salt appended to every signed text.
inline constexpr std::string_view kSigningSaltSetting = "signingSalt";

// Asset bundles. The manifest bundle (at the package root, and in each package folder) and the
// name of the manifest asset inside it.
inline constexpr std::string_view kManifestBundleName = "manifest.bundle";
inline constexpr std::string_view kManifestAssetName = "AssetBundleManifest";
// Package-form bundle names: "<marker><package file path>", e.g. "@pk/pkg_slots/prefabs/x.bundle".
// The file path starts kPackageMarkerSkip characters after the marker and the package folder is
// the name's second '/'-separated segment, so marker, name format and file format agree.
inline constexpr std::string_view kPackageMarker = "@pk/";
inline constexpr size_t kPackageMarkerSkip = 4;
inline constexpr std::string_view kPackageNameFormat = "@pk/{0}";
inline constexpr std::string_view kPackageFileFormat = "{0}/{1}";
// Package folders are the persistent root's direct subfolders whose names start with this.
inline constexpr std::string_view kPackageFolderPrefix = "pkg_";
// The unloading loop: seconds of game time between passes, and the age a released bundle must
// exceed before it is closed.
inline constexpr double kUnloadPassInterval = 5.0;
inline constexpr double kReleasedBundleAge = 10.0;

// Resource paths of prefabs and content as bundle names (shared by the prefab and content
// loaders): "<prefix>/<folder with '/' as '_'>.bundle", lower-cased.
inline constexpr std::string_view kPrefabPrefix = "prefabs";
inline constexpr std::string_view kPathSeparator = "/";
inline constexpr std::string_view kPathSeparatorReplacement = "_";
inline constexpr std::string_view kBundleSuffix = ".bundle";
// A prefab path holding this text has a bundle of its own, named after the whole path.
inline constexpr std::string_view kWholePathMarker = "@";

// The content packer: the settings key of the script key and its length, the schema files it
// copies and the folder they go to (the host's schema root).
inline constexpr std::string_view kScriptKeySetting = "scriptKey";
inline constexpr size_t kScriptKeyLength = 16;
inline constexpr std::string_view kSchemaSuffix = ".proto";
inline constexpr std::string_view kSchemaFolder = "proto";

}  // namespace content::settings

namespace content::settings {

// Content loader: its web-image lines. The cache folder is core's kImageFolderSuffix (the start-up
// reads its cached loading image from there) and the local-file prefix is core's too.
inline constexpr std::string_view kImageDownloadFailed = "ContentLoader: image download failed: ";
inline constexpr std::string_view kImageNotAnImage = "ContentLoader: the reply is not a PNG or JPEG image; nothing is cached: ";
inline constexpr std::string_view kImageCachedUnusable = "ContentLoader: the cached image is not usable: ";
inline constexpr std::string_view kImageCacheWriteFailed = "ContentLoader: cannot write the cached image ";
inline constexpr std::string_view kImageCallbackFailed = "ContentLoader: an image callback failed for ";
inline constexpr std::string_view kImageNoCoroutineHost = "ContentLoader: no CoroutineHost runs; the image is not loaded: ";
inline constexpr std::string_view kImageSettingTooSmall = "ContentLoader: the value must be at least 1: ";
// Path loads: the content prefix (the first part of every sprite and texture bundle name) and the
// line for a path without a folder.
inline constexpr std::string_view kContentPrefix = "assets/";
inline constexpr std::string_view kContentPathWithoutFolder = "ContentLoader: the path has no folder: ";
inline constexpr std::string_view kContentNoBundleManager = "ContentLoader: no BundleManager runs; nothing is loaded for ";
// FindEditorFile: pictures under the data path as "{root}/Art/{name}{extension}", then in each
// package folder under "<data path>/Packages" as "{root}/Packages/{folder}/Art/{name}" plus the
// extension; the answer names the editor's asset root instead of the data path. The package
// marker is argument 1 of the package format, which does not use it.
inline constexpr std::string_view kEditorImageFormat = "{0}/Art/{1}{2}";
inline constexpr std::string_view kEditorPackageImageFormat = "{0}/Packages/{2}/Art/{3}";
inline constexpr std::string_view kEditorPackagesFolder = "/Packages";
inline constexpr std::string_view kEditorAssetRoot = "Assets";
inline constexpr std::string_view kEditorImageExtensions[] = {".png", ".jpg"};
// Package installer: the log lines (an entry name or a path follows the ones ending in ": ") and
// the progress label's format ("{0}" is the percentage).
inline constexpr std::string_view kInstallerStart = "PackageInstaller: checking the installed content";
inline constexpr std::string_view kInstallerCurrent = "PackageInstaller: the installed content is current: ";
inline constexpr std::string_view kInstallerFolderOutside =
    "PackageInstaller: the version file names a folder outside the data root, installing again: ";
inline constexpr std::string_view kInstallerFolderMissing =
    "PackageInstaller: the installed content folder is missing, installing again: ";
inline constexpr std::string_view kInstallerExtraction = "PackageInstaller: installing the content package";
inline constexpr std::string_view kInstallerPackage = "PackageInstaller: package ";
inline constexpr std::string_view kInstallerEntries = "PackageInstaller: extracting entries";
inline constexpr std::string_view kInstallerEntry = "PackageInstaller: entry ";
inline constexpr std::string_view kInstallerFailed = "PackageInstaller: installation failed: ";
inline constexpr std::string_view kInstallerFinishedBad = "PackageInstaller: the content was not installed";
inline constexpr std::string_view kInstallerProgress = "PackageInstaller: progress";
inline constexpr std::string_view kInstallerProgressLine = "PackageInstaller: extracted {0}%";
inline constexpr std::string_view kInstallerDone = "PackageInstaller: installed {0} entries";
inline constexpr std::string_view kInstallerNoImage = "PackageInstaller: no cached loading image";
inline constexpr std::string_view kInstallerProgressLabel = "{0}%";

// Zip extractor for scripts: the log lines (the target folder or an entry name follows).
inline constexpr std::string_view kExtractorStart = "ZipExtractor: extracting into ";
inline constexpr std::string_view kExtractorEntry = "ZipExtractor: entry ";
inline constexpr std::string_view kExtractorFailed = "ZipExtractor: extraction failed: ";
inline constexpr std::string_view kExtractorRefused = "ZipExtractor: extraction refused: ";
inline constexpr int32_t kExtractorReportIntervalMs = 200;
// Resumable downloader: the temporary file beside the target, the file beside that which keeps
// the first response's validator (for If-Range), and the log lines (a URL, an offset, a path or
// an error text follows the ones ending in ": ").
inline constexpr std::string_view kDownloadTempSuffix = ".download";
inline constexpr std::string_view kDownloadValidatorSuffix = ".validator";
inline constexpr std::string_view kDownloaderRequest = "ResumableDownloader: request ";
inline constexpr std::string_view kDownloaderResume = "ResumableDownloader: resuming at byte ";
inline constexpr std::string_view kDownloaderStartFailed = "ResumableDownloader: the download did not start: ";
inline constexpr std::string_view kDownloaderBusy = "ResumableDownloader: a download is already running; this start is refused";
inline constexpr std::string_view kDownloaderNoTarget = "ResumableDownloader: no target path";
inline constexpr std::string_view kDownloaderFailed = "ResumableDownloader: the transfer failed: ";
inline constexpr std::string_view kDownloaderCancelled = "ResumableDownloader: the transfer was cancelled";
inline constexpr std::string_view kDownloaderReplaceFailed = "ResumableDownloader: cannot move the download into place: ";
inline constexpr std::string_view kDownloaderChanged = "ResumableDownloader: the file changed on the server; the next start downloads it again: ";
inline constexpr std::string_view kDownloaderRefused = "ResumableDownloader: the reply cannot be written: ";
inline constexpr std::string_view kDownloaderShort = "ResumableDownloader: the transfer ended before the whole file: ";
inline constexpr std::string_view kDownloaderComplete = "ResumableDownloader: the temporary file is already complete: ";
inline constexpr std::string_view kDownloaderDestroyed = "ResumableDownloader: destroyed; the running transfer is cancelled";
inline constexpr std::string_view kDownloaderFailure = "ResumableDownloader: failed with code ";

}  // namespace content::settings

namespace content::settings {

// HTTP message client: the identity header (name and its three JSON keys, in this order), the
// request time-out, the code a reply too short to hold a message reaches the error callback
// with, and the log lines (a URL, a count or an error text follows the ones ending in ": ").
// The form fields and the token are never logged.
inline constexpr std::string_view kIdentityHeader = "X-Reel-Identity";
inline constexpr std::string_view kIdentityUserKey = "uid";
inline constexpr std::string_view kIdentityTokenKey = "token";
inline constexpr std::string_view kIdentitySeqKey = "seq";
inline constexpr int kMessageTimeoutSeconds = 30;
inline constexpr int32_t kShortReplyCode = -1;
inline constexpr std::string_view kMessageContentType = "application/octet-stream";
inline constexpr std::string_view kMessageDuplicate = "HttpMessageClient: another client woke; the accessor keeps the first";
inline constexpr std::string_view kMessageUrl = "HttpMessageClient: endpoint ";
inline constexpr std::string_view kMessageUser = "HttpMessageClient: user ";
inline constexpr std::string_view kMessageTokenChanged = "HttpMessageClient: the token changed";
inline constexpr std::string_view kMessageNetErrorSet = "HttpMessageClient: network-error callback set";
inline constexpr std::string_view kMessageQueueFull = "HttpMessageClient: the queue is full; message dropped: id ";
inline constexpr std::string_view kMessageNetError = "HttpMessageClient: network error: ";
inline constexpr std::string_view kMessageShortReply = "HttpMessageClient: a reply too short to hold a message: id ";
inline constexpr std::string_view kMessageFailed = "HttpMessageClient: the request failed: ";
inline constexpr std::string_view kMessageNoCoroutineHost = "HttpMessageClient: no CoroutineHost runs; messages wait";
inline constexpr std::string_view kMessageDestroyed = "HttpMessageClient: destroyed; replies still to come reach nobody";
inline constexpr std::string_view kGetUrl = "HttpMessageClient.GetText: ";
inline constexpr std::string_view kGetDone = "HttpMessageClient.GetText: done";
inline constexpr std::string_view kGetFailed = "HttpMessageClient.GetText: failed";
inline constexpr std::string_view kFormUrl = "HttpMessageClient.PostForm: ";
inline constexpr std::string_view kFormFields = "HttpMessageClient.PostForm: fields sent: ";
inline constexpr std::string_view kFormDone = "HttpMessageClient.PostForm: done";
inline constexpr std::string_view kFormFailed = "HttpMessageClient.PostForm: failed: ";
inline constexpr std::string_view kRoutineStartedTwice = "HttpRoutine: the routine was started already";
inline constexpr std::string_view kRoutineNoHost = "HttpRoutine: no CoroutineHost runs to start the routine on";

}  // namespace content::settings

namespace content::settings {

// Download worker: the command names, the rate notice, its format ("{0}" is the rate in
// kilobytes per second, written with one decimal), the temporary suffix of a download and the
// log lines (a count, a path or an error text follows the ones ending in ": ").
inline constexpr std::string_view kPrepareCommand = "prepare";
inline constexpr std::string_view kDownloadCommand = "download";
inline constexpr std::string_view kRateNotice = "rate";
inline constexpr std::string_view kRateFormat = "{0} KB/s";
inline constexpr std::string_view kWorkerTempSuffix = ".part";
inline constexpr std::string_view kWorkerDuplicate = "DownloadWorker: another worker woke; it becomes the instance";
inline constexpr std::string_view kWorkerPrepared = "DownloadWorker: prepare with arguments: ";
inline constexpr std::string_view kWorkerCommandFailed = "DownloadWorker: the command failed: ";
inline constexpr std::string_view kWorkerMissingArguments = "DownloadWorker: a download needs a URL and a path";
inline constexpr std::string_view kWorkerDownloadFailed = "DownloadWorker: the download failed; nothing is left at ";
inline constexpr std::string_view kWorkerShortDownload = "the transfer ended before the whole file";
inline constexpr std::string_view kWorkerStopped = "DownloadWorker: stopped";

}  // namespace content::settings
