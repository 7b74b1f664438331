// Fixed texts of the content subsystem, each written out once.
// The other tests compare what the code logs or sends with these same constants, so a slip in
// a constant shows here and nowhere else.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "content/settings/ContentSettings.h"
#include "core/settings/SettingsKeys.h"
#include "tests/support/PinnedTexts.h"

namespace content::settings {
namespace {

using reelhost::test::PinnedText;

// Each row holds the constant's name, the constant itself and its expected text as a typed-out
// literal. A new row must spell the literal out again, because naming the constant on both sides
// would compare it with itself and pass for any value. Spaces and punctuation at the end of a text
// count, since the code joins values straight onto it: the worker test looks for kWorkerPrepared
// followed by "3", which reads "DownloadWorker: prepare with arguments: 3". Losing the last space
// here would silently change that line.
const PinnedText kTexts[] = {
    {"kClientTagSeparator", kClientTagSeparator, "@"},
    {"kSigningSaltSetting", kSigningSaltSetting, "signingSalt"},
    {"kManifestBundleName", kManifestBundleName, "manifest.bundle"},
    {"kManifestAssetName", kManifestAssetName, "AssetBundleManifest"},
    {"kPackageMarker", kPackageMarker, "@pk/"},
    {"kPackageNameFormat", kPackageNameFormat, "@pk/{0}"},
    {"kPackageFileFormat", kPackageFileFormat, "{0}/{1}"},
    {"kPackageFolderPrefix", kPackageFolderPrefix, "pkg_"},
    {"kPrefabPrefix", kPrefabPrefix, "prefabs"},
    {"kPathSeparator", kPathSeparator, "/"},
    {"kPathSeparatorReplacement", kPathSeparatorReplacement, "_"},
    {"kBundleSuffix", kBundleSuffix, ".bundle"},
    {"kWholePathMarker", kWholePathMarker, "@"},
    {"kScriptKeySetting", kScriptKeySetting, "scriptKey"},
    {"kSchemaSuffix", kSchemaSuffix, ".proto"},
    {"kSchemaFolder", kSchemaFolder, "proto"},
    {"kImageDownloadFailed", kImageDownloadFailed, "ContentLoader: image download failed: "},
    {"kImageNotAnImage", kImageNotAnImage, "ContentLoader: the reply is not a PNG or JPEG image; nothing is cached: "},
    {"kImageCachedUnusable", kImageCachedUnusable, "ContentLoader: the cached image is not usable: "},
    {"kImageCacheWriteFailed", kImageCacheWriteFailed, "ContentLoader: cannot write the cached image "},
    {"kImageCallbackFailed", kImageCallbackFailed, "ContentLoader: an image callback failed for "},
    {"kImageNoCoroutineHost", kImageNoCoroutineHost, "ContentLoader: no CoroutineHost runs; the image is not loaded: "},
    {"kImageSettingTooSmall", kImageSettingTooSmall, "ContentLoader: the value must be at least 1: "},
    {"kContentPrefix", kContentPrefix, "assets/"},
    {"kContentPathWithoutFolder", kContentPathWithoutFolder, "ContentLoader: the path has no folder: "},
    {"kContentNoBundleManager", kContentNoBundleManager, "ContentLoader: no BundleManager runs; nothing is loaded for "},
    {"kEditorImageFormat", kEditorImageFormat, "{0}/Art/{1}{2}"},
    {"kEditorPackageImageFormat", kEditorPackageImageFormat, "{0}/Packages/{2}/Art/{3}"},
    {"kEditorPackagesFolder", kEditorPackagesFolder, "/Packages"},
    {"kEditorAssetRoot", kEditorAssetRoot, "Assets"},
    {"kInstallerStart", kInstallerStart, "PackageInstaller: checking the installed content"},
    {"kInstallerCurrent", kInstallerCurrent, "PackageInstaller: the installed content is current: "},
    {"kInstallerFolderOutside", kInstallerFolderOutside, "PackageInstaller: the version file names a folder outside the data root, installing again: "},
    {"kInstallerFolderMissing", kInstallerFolderMissing, "PackageInstaller: the installed content folder is missing, installing again: "},
    {"kInstallerExtraction", kInstallerExtraction, "PackageInstaller: installing the content package"},
    {"kInstallerPackage", kInstallerPackage, "PackageInstaller: package "},
    {"kInstallerEntries", kInstallerEntries, "PackageInstaller: extracting entries"},
    {"kInstallerEntry", kInstallerEntry, "PackageInstaller: entry "},
    {"kInstallerFailed", kInstallerFailed, "PackageInstaller: installation failed: "},
    {"kInstallerFinishedBad", kInstallerFinishedBad, "PackageInstaller: the content was not installed"},
    {"kInstallerProgress", kInstallerProgress, "PackageInstaller: progress"},
    {"kInstallerProgressLine", kInstallerProgressLine, "PackageInstaller: extracted {0}%"},
    {"kInstallerDone", kInstallerDone, "PackageInstaller: installed {0} entries"},
    {"kInstallerNoImage", kInstallerNoImage, "PackageInstaller: no cached loading image"},
    {"kInstallerProgressLabel", kInstallerProgressLabel, "{0}%"},
    {"kExtractorStart", kExtractorStart, "ZipExtractor: extracting into "},
    {"kExtractorEntry", kExtractorEntry, "ZipExtractor: entry "},
    {"kExtractorFailed", kExtractorFailed, "ZipExtractor: extraction failed: "},
    {"kExtractorRefused", kExtractorRefused, "ZipExtractor: extraction refused: "},
    {"kDownloadTempSuffix", kDownloadTempSuffix, ".download"},
    {"kDownloadValidatorSuffix", kDownloadValidatorSuffix, ".validator"},
    {"kDownloaderRequest", kDownloaderRequest, "ResumableDownloader: request "},
    {"kDownloaderResume", kDownloaderResume, "ResumableDownloader: resuming at byte "},
    {"kDownloaderStartFailed", kDownloaderStartFailed, "ResumableDownloader: the download did not start: "},
    {"kDownloaderBusy", kDownloaderBusy, "ResumableDownloader: a download is already running; this start is refused"},
    {"kDownloaderNoTarget", kDownloaderNoTarget, "ResumableDownloader: no target path"},
    {"kDownloaderFailed", kDownloaderFailed, "ResumableDownloader: the transfer failed: "},
    {"kDownloaderCancelled", kDownloaderCancelled, "ResumableDownloader: the transfer was cancelled"},
    {"kDownloaderReplaceFailed", kDownloaderReplaceFailed, "ResumableDownloader: cannot move the download into place: "},
    {"kDownloaderChanged", kDownloaderChanged, "ResumableDownloader: the file changed on the server; the next start downloads it again: "},
    {"kDownloaderRefused", kDownloaderRefused, "ResumableDownloader: the reply cannot be written: "},
    {"kDownloaderShort", kDownloaderShort, "ResumableDownloader: the transfer ended before the whole file: "},
    {"kDownloaderComplete", kDownloaderComplete, "ResumableDownloader: the temporary file is already complete: "},
    {"kDownloaderDestroyed", kDownloaderDestroyed, "ResumableDownloader: destroyed; the running transfer is cancelled"},
    {"kDownloaderFailure", kDownloaderFailure, "ResumableDownloader: failed with code "},
    {"kIdentityHeader", kIdentityHeader, "X-Reel-Identity"},
    {"kIdentityUserKey", kIdentityUserKey, "uid"},
    {"kIdentityTokenKey", kIdentityTokenKey, "token"},
    {"kIdentitySeqKey", kIdentitySeqKey, "seq"},
    {"kMessageContentType", kMessageContentType, "application/octet-stream"},
    {"kMessageDuplicate", kMessageDuplicate, "HttpMessageClient: another client woke; the accessor keeps the first"},
    {"kMessageUrl", kMessageUrl, "HttpMessageClient: endpoint "},
    {"kMessageUser", kMessageUser, "HttpMessageClient: user "},
    {"kMessageTokenChanged", kMessageTokenChanged, "HttpMessageClient: the token changed"},
    {"kMessageNetErrorSet", kMessageNetErrorSet, "HttpMessageClient: network-error callback set"},
    {"kMessageQueueFull", kMessageQueueFull, "HttpMessageClient: the queue is full; message dropped: id "},
    {"kMessageNetError", kMessageNetError, "HttpMessageClient: network error: "},
    {"kMessageShortReply", kMessageShortReply, "HttpMessageClient: a reply too short to hold a message: id "},
    {"kMessageFailed", kMessageFailed, "HttpMessageClient: the request failed: "},
    {"kMessageNoCoroutineHost", kMessageNoCoroutineHost, "HttpMessageClient: no CoroutineHost runs; messages wait"},
    {"kMessageDestroyed", kMessageDestroyed, "HttpMessageClient: destroyed; replies still to come reach nobody"},
    {"kGetUrl", kGetUrl, "HttpMessageClient.GetText: "},
    {"kGetDone", kGetDone, "HttpMessageClient.GetText: done"},
    {"kGetFailed", kGetFailed, "HttpMessageClient.GetText: failed"},
    {"kFormUrl", kFormUrl, "HttpMessageClient.PostForm: "},
    {"kFormFields", kFormFields, "HttpMessageClient.PostForm: fields sent: "},
    {"kFormDone", kFormDone, "HttpMessageClient.PostForm: done"},
    {"kFormFailed", kFormFailed, "HttpMessageClient.PostForm: failed: "},
    {"kRoutineStartedTwice", kRoutineStartedTwice, "HttpRoutine: the routine was started already"},
    {"kRoutineNoHost", kRoutineNoHost, "HttpRoutine: no CoroutineHost runs to start the routine on"},
    {"kPrepareCommand", kPrepareCommand, "prepare"},
    {"kDownloadCommand", kDownloadCommand, "download"},
    {"kRateNotice", kRateNotice, "rate"},
    {"kRateFormat", kRateFormat, "{0} KB/s"},
    {"kWorkerTempSuffix", kWorkerTempSuffix, ".part"},
    {"kWorkerDuplicate", kWorkerDuplicate, "DownloadWorker: another worker woke; it becomes the instance"},
    {"kWorkerPrepared", kWorkerPrepared, "DownloadWorker: prepare with arguments: "},
    {"kWorkerCommandFailed", kWorkerCommandFailed, "DownloadWorker: the command failed: "},
    {"kWorkerMissingArguments", kWorkerMissingArguments, "DownloadWorker: a download needs a URL and a path"},
    {"kWorkerDownloadFailed", kWorkerDownloadFailed, "DownloadWorker: the download failed; nothing is left at "},
    {"kWorkerShortDownload", kWorkerShortDownload, "the transfer ended before the whole file"},
    {"kWorkerStopped", kWorkerStopped, "DownloadWorker: stopped"},
};

// Rows that share a text still stand for separate constants. kClientTagSeparator and
// kWholePathMarker are both "@", and kPathSeparator is "/" while kPathSeparatorReplacement is "_".
// Each needs its own row, because changing one must not go unnoticed just because another constant
// still has the old text. The numbers in braces, as in "{0}/{1}", belong to the pinned text too:
// they decide which argument lands where, so swapping two of them is a change of behaviour and not
// of wording.
TEST(ContentTexts, EveryFixedTextReadsAsWritten) {
  // The table goes in whole, so a new text needs just a new row and no further line in this test.
  // What follows cannot be table rows, because those hold text while these constants are numbers
  // and a list. They use EXPECT and not ASSERT, so one run reports all the slips among them
  // together.
  reelhost::test::ExpectPinned(kTexts);
  // The u suffix keeps the comparison between unsigned values and so avoids a sign-compare
  // warning; the signed constants below are compared with plain literals for the same reason.
  EXPECT_EQ(kScriptKeyLength, 16u);
  // The message client starts with this value: its test compares messageTimeout() with this
  // constant before lowering it to one second. A change here therefore alters how long a message
  // waits by default.
  EXPECT_EQ(kMessageTimeoutSeconds, 30);
  // Scripts receive this code through the error callback when a reply is too short to hold a
  // message. The client test expects "error 3 -1" for a three-byte reply to message 3, so that
  // case must change together with this number.
  EXPECT_EQ(kShortReplyCode, -1);
  // Four is also the length of the marker "@pk/" pinned in the table. If the marker changes
  // length, look at this constant as well, since nothing in this test ties the two together.
  EXPECT_EQ(kPackageMarkerSkip, 4u);
  // Both sides become vectors, so the check covers the number of extensions, their text and their
  // order: {".jpg", ".png"} would fail. The parentheses around the expected list are required,
  // because the preprocessor does not treat braces as grouping and would split the macro's
  // arguments at the comma between the two strings.
  EXPECT_EQ((std::vector<std::string_view>(std::begin(kEditorImageExtensions), std::end(kEditorImageExtensions))),
            (std::vector<std::string_view>{".png", ".jpg"}));
}

// The content subsystem names two settings itself; they are the settings table's keys.
TEST(ContentTexts, ItsSettingsAreTheTablesKeys) {
  // Unqualified names resolve to content::settings, the namespace this test sits in, so the left
  // side is the content constant and the right side the core one. Together with the table row
  // above, this fixes the core key as "scriptKey" too. A rename on one side alone would make the
  // content code ask for a setting under a key that the settings table does not use.
  EXPECT_EQ(kScriptKeySetting, core::settings::kScriptKeySetting);
  // The same holds for "signingSalt". If the key is renamed on purpose, three places move
  // together: the content constant, the core constant and the literal in the table.
  EXPECT_EQ(kSigningSaltSetting, core::settings::kSigningSaltSetting);
}

}  // namespace
}  // namespace content::settings
