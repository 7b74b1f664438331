#pragma once
// Fixed texts of the presentation components, by role.
#include <string_view>

namespace ui::settings {

// Arabic shaping: the escaped line break that texts from tables carry, the platform's line
// separator that replaces it, and what the mixed shaper puts back after every word.
inline constexpr std::string_view kShapingLineBreak = "\\n";
inline constexpr std::string_view kShapingLineSeparator = "\n";
inline constexpr std::string_view kShapingWordSeparator = " ";

}  // namespace ui::settings

namespace ui::settings {

// Game audio: the three player preferences scripts write (switches: on exactly when 1; one
// volume for music and effects), the resource folder of sound names, the line a second
// instance logs, and the effect a SoundTrigger plays unless it is given another.
inline constexpr std::string_view kMusicSwitchKey = "MusicOn";
inline constexpr std::string_view kEffectsSwitchKey = "SoundOn";
inline constexpr std::string_view kVolumeKey = "SoundVolume";
inline constexpr std::string_view kSoundResourcePrefix = "Sounds/";
inline constexpr std::string_view kGameAudioDuplicate = "GameAudio: a second instance woke up and replaces the first";
inline constexpr std::string_view kMissingSound = "GameAudio: no sound resource ";
inline constexpr std::string_view kSoundTriggerDefaultName = "click";
inline constexpr std::string_view kSoundTriggerNoAudio = "SoundTrigger: no GameAudio to play ";

}  // namespace ui::settings

namespace ui::settings {

// Loading panel: the scenes of the loading flow across which it lives (exact names), and the
// line a second panel logs before it destroys its own root.
inline constexpr std::string_view kLoadingSceneNames[] = {"Boot", "Startup", "Login", "Lobby", "Loading"};
inline constexpr std::string_view kLoadingPanelDuplicate = "LoadingPanel: a second panel woke; it destroys its own root";

// Localized content: the Lua function a binder's table gets once its texts and images are
// refreshed, and the error of a refresh with no localizer.
inline constexpr std::string_view kContentRefreshedFunction = "OnContentRefreshed";
inline constexpr std::string_view kBinderNoLocalizer = "LocalizedContentBinder: there is no TextLocalizer to take texts from";

}  // namespace ui::settings

namespace ui::settings {

// Mesh combiner: the error line of a bone with no transform of its name in the tree.
inline constexpr std::string_view kCombinerMissingBone = "MeshCombiner: no transform for bone ";
inline constexpr std::string_view kCombinerLeftAlone = "; the meshes are left as they are";
// Gradient effect: its debug line with the number of vertices it recolours.
inline constexpr std::string_view kGradientVertexCount = "GradientEffect: vertices ";

// Animation components: the float parameter AnimatorFloatSetter writes; the Lua functions
// AnimatorLuaBridge calls on the animator object's bound table when a state is entered and
// left, with the debug lines it logs first (followed by the object's name); the line
// TweenEffect's sequence logs when it completes.
inline constexpr std::string_view kAnimatorFloatParameter = "Value";
inline constexpr std::string_view kAnimatorBridgeEnterFunction = "OnAnimatorStateEnter";
inline constexpr std::string_view kAnimatorBridgeExitFunction = "OnAnimatorStateExit";
inline constexpr std::string_view kAnimatorBridgeEnterLog = "AnimatorLuaBridge: state entered on ";
inline constexpr std::string_view kAnimatorBridgeExitLog = "AnimatorLuaBridge: state left on ";
inline constexpr std::string_view kTweenEffectSequenceDone = "TweenEffect: the sequence is complete";

// Snapshots and screenshots: the cut-out's aspect ratio unless a UI scaler gives one, the JPEG
// quality (the engine's default), the screenshot's file under the data root and its log line,
// and the error texts of a snapshot that cannot be taken.
inline constexpr float kSnapshotReferenceWidth = 1280;
inline constexpr float kSnapshotReferenceHeight = 720;
inline constexpr int kSnapshotJpegQuality = 75;
inline constexpr std::string_view kScreenshotFileName = "screenshot.png";
inline constexpr std::string_view kScreenshotSavedLine = "ScreenshotSaver: saved the screen to ";
inline constexpr std::string_view kNoSnapshotCamera = "CameraSnapshot: there is no camera on the object";
inline constexpr std::string_view kBadReferenceSize = "CameraSnapshot: the reference size must be positive, not ";
inline constexpr std::string_view kEmptyCutOut = "CameraSnapshot: the cut-out is empty for the reference size ";
inline constexpr std::string_view kCaptureFailed = "CameraSnapshot: the capture failed: ";

}  // namespace ui::settings

namespace ui::settings {

// TransformHelper: the error lines of the rect-transform check and of the three re-parenting
// cases, and the failure text of an operation given no object at all.
inline constexpr std::string_view kHelperNotRectTransform = "TransformHelper: the transform is not a RectTransform";
inline constexpr std::string_view kHelperMissingChildObject = "TransformHelper.SetParent: the child game object is missing";
inline constexpr std::string_view kHelperMissingChildTransform = "TransformHelper.SetParent: the child transform is missing";
inline constexpr std::string_view kHelperMissingParentObject = "TransformHelper.SetParent: the parent game object is missing";
inline constexpr std::string_view kHelperNoObject = "TransformHelper: no object given";

// PlatformFacade: the prefix OpenUrl puts before the text, the info line of LogOnly and the text
// FixedText answers.
inline constexpr std::string_view kFacadeUrlPrefix = "https://";
inline constexpr std::string_view kFacadeLogOnlyLine = "PlatformFacade: not available on this platform";
inline constexpr std::string_view kFacadeFixedText = "reelhost";

// Table view: the names of its two spacer objects and of the inactive pool root, the line a
// reload without a layout group logs, and the message of RangeIntExtensions::Last on an empty
// range. A cloned cell of LuaTableViewSource is named this prefix and its clone count.
inline constexpr std::string_view kTopSpacerName = "TopSpacer";
inline constexpr std::string_view kBottomSpacerName = "BottomSpacer";
inline constexpr std::string_view kPoolRootName = "CellPool";
inline constexpr std::string_view kTableViewNoLayoutGroup = "TableView: no VerticalLayoutGroup on the table or below it; nothing reloaded";
inline constexpr std::string_view kEmptyRangeLast = "An empty range has no last index.";
inline constexpr std::string_view kLuaCellNamePrefix = "Cell";
inline constexpr std::string_view kLuaSourceConversionError = "LuaTableViewSource: ";

}  // namespace ui::settings

namespace ui::settings {

// Paged scrolling: DragAxisController's two input axes (A, whose dominance enables the inner
// lists; B, the horizontal page scroll's), PageSnapScroller's line for every step, and the
// text before ScrollbarPageSnapper's snap target in its debug line.
inline constexpr std::string_view kDragAxisA = "Mouse Y";
inline constexpr std::string_view kDragAxisB = "Mouse X";
inline constexpr std::string_view kPageSnapStepLine = "PageSnapScroller: easing to the nearest page";
inline constexpr std::string_view kSnapTargetLine = "ScrollbarPageSnapper: snapping to ";

// Small components: the support object NamedPrefabLoader makes once (its name, its resource
// path, and the name of a loader's own object that makes the copy start inactive), and
// DebugLogBehaviour's five lines.
inline constexpr std::string_view kNamedPrefabObjectName = "EventSystem";
inline constexpr std::string_view kNamedPrefabResourcePath = "UI/EventSystem";
inline constexpr std::string_view kNamedPrefabInactiveOwner = "EventSystemPreview";
inline constexpr std::string_view kDebugLogAwake = "DebugLogBehaviour: Awake";
inline constexpr std::string_view kDebugLogEnable = "DebugLogBehaviour: OnEnable";
inline constexpr std::string_view kDebugLogStart = "DebugLogBehaviour: Start";
inline constexpr std::string_view kDebugLogDisable = "DebugLogBehaviour: OnDisable";
inline constexpr std::string_view kDebugLogDestroy = "DebugLogBehaviour: OnDestroy";

}  // namespace ui::settings
