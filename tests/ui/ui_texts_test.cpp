// Fixed texts of the presentation components, each written out once.
// The other tests compare what the code logs or sends with these same constants, so a slip in
// a constant shows here and nowhere else.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "ui/settings/UiSettings.h"
#include "tests/support/PinnedTexts.h"

namespace ui::settings {
namespace {

using reelhost::test::PinnedText;

const PinnedText kTexts[] = {
    {"kShapingLineBreak", kShapingLineBreak, "\\n"},
    {"kShapingLineSeparator", kShapingLineSeparator, "\n"},
    {"kShapingWordSeparator", kShapingWordSeparator, " "},
    {"kMusicSwitchKey", kMusicSwitchKey, "MusicOn"},
    {"kEffectsSwitchKey", kEffectsSwitchKey, "SoundOn"},
    {"kVolumeKey", kVolumeKey, "SoundVolume"},
    {"kSoundResourcePrefix", kSoundResourcePrefix, "Sounds/"},
    {"kGameAudioDuplicate", kGameAudioDuplicate, "GameAudio: a second instance woke up and replaces the first"},
    {"kMissingSound", kMissingSound, "GameAudio: no sound resource "},
    {"kSoundTriggerDefaultName", kSoundTriggerDefaultName, "click"},
    {"kSoundTriggerNoAudio", kSoundTriggerNoAudio, "SoundTrigger: no GameAudio to play "},
    {"kLoadingPanelDuplicate", kLoadingPanelDuplicate, "LoadingPanel: a second panel woke; it destroys its own root"},
    {"kContentRefreshedFunction", kContentRefreshedFunction, "OnContentRefreshed"},
    {"kBinderNoLocalizer", kBinderNoLocalizer, "LocalizedContentBinder: there is no TextLocalizer to take texts from"},
    {"kCombinerMissingBone", kCombinerMissingBone, "MeshCombiner: no transform for bone "},
    {"kCombinerLeftAlone", kCombinerLeftAlone, "; the meshes are left as they are"},
    {"kGradientVertexCount", kGradientVertexCount, "GradientEffect: vertices "},
    {"kAnimatorFloatParameter", kAnimatorFloatParameter, "Value"},
    {"kAnimatorBridgeEnterFunction", kAnimatorBridgeEnterFunction, "OnAnimatorStateEnter"},
    {"kAnimatorBridgeExitFunction", kAnimatorBridgeExitFunction, "OnAnimatorStateExit"},
    {"kAnimatorBridgeEnterLog", kAnimatorBridgeEnterLog, "AnimatorLuaBridge: state entered on "},
    {"kAnimatorBridgeExitLog", kAnimatorBridgeExitLog, "AnimatorLuaBridge: state left on "},
    {"kTweenEffectSequenceDone", kTweenEffectSequenceDone, "TweenEffect: the sequence is complete"},
    {"kScreenshotFileName", kScreenshotFileName, "screenshot.png"},
    {"kScreenshotSavedLine", kScreenshotSavedLine, "ScreenshotSaver: saved the screen to "},
    {"kNoSnapshotCamera", kNoSnapshotCamera, "CameraSnapshot: there is no camera on the object"},
    {"kBadReferenceSize", kBadReferenceSize, "CameraSnapshot: the reference size must be positive, not "},
    {"kEmptyCutOut", kEmptyCutOut, "CameraSnapshot: the cut-out is empty for the reference size "},
    {"kCaptureFailed", kCaptureFailed, "CameraSnapshot: the capture failed: "},
    {"kHelperNotRectTransform", kHelperNotRectTransform, "TransformHelper: the transform is not a RectTransform"},
    {"kHelperMissingChildObject", kHelperMissingChildObject, "TransformHelper.SetParent: the child game object is missing"},
    {"kHelperMissingChildTransform", kHelperMissingChildTransform, "TransformHelper.SetParent: the child transform is missing"},
    {"kHelperMissingParentObject", kHelperMissingParentObject, "TransformHelper.SetParent: the parent game object is missing"},
    {"kHelperNoObject", kHelperNoObject, "TransformHelper: no object given"},
    {"kFacadeUrlPrefix", kFacadeUrlPrefix, "https://"},
    {"kFacadeLogOnlyLine", kFacadeLogOnlyLine, "PlatformFacade: not available on this platform"},
    {"kFacadeFixedText", kFacadeFixedText, "reelhost"},
    {"kTopSpacerName", kTopSpacerName, "TopSpacer"},
    {"kBottomSpacerName", kBottomSpacerName, "BottomSpacer"},
    {"kPoolRootName", kPoolRootName, "CellPool"},
    {"kTableViewNoLayoutGroup", kTableViewNoLayoutGroup, "TableView: no VerticalLayoutGroup on the table or below it; nothing reloaded"},
    {"kEmptyRangeLast", kEmptyRangeLast, "An empty range has no last index."},
    {"kLuaCellNamePrefix", kLuaCellNamePrefix, "Cell"},
    {"kLuaSourceConversionError", kLuaSourceConversionError, "LuaTableViewSource: "},
    {"kDragAxisA", kDragAxisA, "Mouse Y"},
    {"kDragAxisB", kDragAxisB, "Mouse X"},
    {"kPageSnapStepLine", kPageSnapStepLine, "PageSnapScroller: easing to the nearest page"},
    {"kSnapTargetLine", kSnapTargetLine, "ScrollbarPageSnapper: snapping to "},
    {"kNamedPrefabObjectName", kNamedPrefabObjectName, "EventSystem"},
    {"kNamedPrefabResourcePath", kNamedPrefabResourcePath, "UI/EventSystem"},
    {"kNamedPrefabInactiveOwner", kNamedPrefabInactiveOwner, "EventSystemPreview"},
    {"kDebugLogAwake", kDebugLogAwake, "DebugLogBehaviour: Awake"},
    {"kDebugLogEnable", kDebugLogEnable, "DebugLogBehaviour: OnEnable"},
    {"kDebugLogStart", kDebugLogStart, "DebugLogBehaviour: Start"},
    {"kDebugLogDisable", kDebugLogDisable, "DebugLogBehaviour: OnDisable"},
    {"kDebugLogDestroy", kDebugLogDestroy, "DebugLogBehaviour: OnDestroy"},
};

TEST(UiTexts, EveryFixedTextReadsAsWritten) {
  reelhost::test::ExpectPinned(kTexts);
  EXPECT_EQ(kSnapshotJpegQuality, 75);
  EXPECT_EQ((std::vector<std::string_view>(std::begin(kLoadingSceneNames), std::end(kLoadingSceneNames))),
            (std::vector<std::string_view>{"Boot", "Startup", "Login", "Lobby", "Loading"}));
}

}  // namespace
}  // namespace ui::settings
