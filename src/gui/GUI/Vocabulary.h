/*
 * Keeps every name the toolkit matches in .ui and resource files in one list, GUI_VOCABULARY,
 * which is expanded twice: once into the Word enumerators and once into the Vocabulary array of
 * texts. Both expansions walk the same list in the same order, so each id indexes its own text and
 * the two cannot drift apart. Code names a word by its id and reads its text through Vocabulary,
 * as Widget does for its signal names. The order of the list matters: IsXYSignalName tests a range
 * of ids, and the count is pinned by an assertion.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace GUI
{
// Every name the toolkit reads from or writes to .ui documents and resource files, at fixed
// positions: tags, attributes, class, property, enumerator and signal names, versions. A few
// texts occur twice, once per role ("prefix", "texture", "color", "style").
// clang-format off
#define GUI_VOCABULARY(WORD) \
    /* versions: the one .ui documents must match, and a second one nothing reads */ \
    WORD(kVersion, "5.0") \
    WORD(kSecondVersion, "1.0") \
    /* .ui class names */ \
    WORD(kQDialog, "QDialog") \
    WORD(kQWidget, "QWidget") \
    WORD(kQMainWindow, "QMainWindow") \
    WORD(kQGridLayout, "QGridLayout") \
    WORD(kQHBoxLayout, "QHBoxLayout") \
    WORD(kQVBoxLayout, "QVBoxLayout") \
    WORD(kQPushButton, "QPushButton") \
    WORD(kQToolButton, "QToolButton") \
    WORD(kQLabel, "QLabel") \
    WORD(kQLineEdit, "QLineEdit") \
    WORD(kQCheckBox, "QCheckBox") \
    WORD(kQRadioButton, "QRadioButton") \
    WORD(kQScrollArea, "QScrollArea") \
    WORD(kQScrollBar, "QScrollBar") \
    WORD(kQSpinBox, "QSpinBox") \
    WORD(kQDoubleSpinBox, "QDoubleSpinBox") \
    WORD(kQProgressBar, "QProgressBar") \
    WORD(kGraph, "Graph") \
    WORD(kCircularLayout, "CircularLayout") \
    /* property names */ \
    WORD(kAlignmentProperty, "alignment") \
    WORD(kButtonTextureProperty, "buttonTexture") \
    WORD(kCheckableProperty, "checkable") \
    WORD(kCheckedProperty, "checked") \
    WORD(kCheckedTextureProperty, "checkedTexture") \
    WORD(kCursorTextureProperty, "cursorTexture") \
    WORD(kDisabledTextureProperty, "disabledTexture") \
    WORD(kEnabledProperty, "enabled") \
    WORD(kFocusTextureProperty, "focusTexture") \
    WORD(kHoverFocusTextureProperty, "hoverFocusTexture") \
    WORD(kClickedSoundProperty, "clickedSound") \
    WORD(kHoverSoundProperty, "hoverSound") \
    WORD(kFocusableProperty, "focusable") \
    WORD(kFormatProperty, "format") \
    WORD(kGeometryProperty, "geometry") \
    WORD(kHoverTextureProperty, "hoverTexture") \
    WORD(kInputMaskProperty, "inputMask") \
    WORD(kInputSizeProperty, "inputSize") \
    WORD(kMarginProperty, "margin") \
    WORD(kMaxLengthProperty, "maxLength") \
    WORD(kMaximumProperty, "maximum") \
    WORD(kMinimumProperty, "minimum") \
    WORD(kOrientationProperty, "orientation") \
    WORD(kPaddingProperty, "padding") \
    WORD(kPageStepProperty, "pageStep") \
    WORD(kPositionProperty, "position") \
    WORD(kPressedTextureProperty, "pressedTexture") \
    WORD(kPrefixProperty, "prefix") \
    WORD(kBarTextureProperty, "barTexture") \
    WORD(kReadOnlyProperty, "readOnly") \
    WORD(kSingleStepProperty, "singleStep") \
    WORD(kSizeHintProperty, "sizeHint") \
    WORD(kSizeMaxProperty, "sizeMax") \
    WORD(kSizePolicyProperty, "sizePolicy") \
    WORD(kSizeTypeProperty, "sizeType") \
    WORD(kSliderDecrButtonProperty, "sliderDecrButton") \
    WORD(kSliderIncrButtonProperty, "sliderIncrButton") \
    WORD(kSliderTextureProperty, "sliderTexture") \
    WORD(kSpacingProperty, "spacing") \
    WORD(kHspacingProperty, "hspacing") \
    WORD(kVspacingProperty, "vspacing") \
    WORD(kSuffixProperty, "suffix") \
    WORD(kValidationRegexProperty, "validationRegex") \
    WORD(kTextProperty, "text") \
    WORD(kTextureProperty, "texture") \
    WORD(kToolTipProperty, "toolTip") \
    WORD(kValueProperty, "value") \
    WORD(kVisibleProperty, "visible") \
    WORD(kWrappingProperty, "wrapping") \
    WORD(kPasswordProperty, "password") \
    WORD(kAngleProperty, "angle") \
    WORD(kCollapsedProperty, "collapsed") \
    WORD(kAnimatedProperty, "animated") \
    WORD(kAnimationProperty, "animation") \
    WORD(kAutorotateProperty, "autorotate") \
    WORD(kClosedProperty, "closed") \
    WORD(kColorProperty, "color") \
    WORD(kDisabledColorProperty, "disabledColor") \
    WORD(kExclusiveContentProperty, "exclusiveContent") \
    WORD(kFilledProperty, "filled") \
    WORD(kHardwareViewportProperty, "hardwareViewport") \
    WORD(kHbarProperty, "hbar") \
    WORD(kModelProperty, "model") \
    WORD(kOffsetProperty, "offset") \
    WORD(kPitchProperty, "pitch") \
    WORD(kPressableProperty, "pressable") \
    WORD(kRandomProperty, "random") \
    WORD(kRollProperty, "roll") \
    WORD(kSelectionTextureProperty, "selectionTexture") \
    WORD(kSelectionColorProperty, "selectionColor") \
    WORD(kSizeSymetricProperty, "sizeSymetric") \
    WORD(kSpanProperty, "span") \
    WORD(kSpeedProperty, "speed") \
    WORD(kFastProperty, "fast") \
    WORD(kStyleProperty, "style") \
    WORD(kTextColorProperty, "textColor") \
    WORD(kTexturePathProperty, "texturePath") \
    WORD(kThicknessProperty, "thickness") \
    WORD(kVbarProperty, "vbar") \
    WORD(kYawProperty, "yaw") \
    WORD(kZoomProperty, "zoom") \
    /* alignment enumerators */ \
    WORD(kAlignBottom, "Qt::AlignBottom") \
    WORD(kAlignCenter, "Qt::AlignCenter") \
    WORD(kAlignHCenter, "Qt::AlignHCenter") \
    WORD(kAlignLeft, "Qt::AlignLeft") \
    WORD(kAlignRight, "Qt::AlignRight") \
    WORD(kAlignTop, "Qt::AlignTop") \
    WORD(kAlignVCenter, "Qt::AlignVCenter") \
    /* orientations */ \
    WORD(kVertical, "Qt::Vertical") \
    WORD(kHorizontal, "Qt::Horizontal") \
    /* scroll bar policies */ \
    WORD(kScrollBarAlwaysOn, "Qt::ScrollBarAlwaysOn") \
    WORD(kScrollBarAlwaysOff, "Qt::ScrollBarAlwaysOff") \
    WORD(kScrollBarAsNeeded, "Qt::ScrollBarAsNeeded") \
    /* size policies */ \
    WORD(kSizePolicyFixed, "QSizePolicy::Fixed") \
    WORD(kSizePolicyMinimum, "QSizePolicy::Minimum") \
    WORD(kSizePolicyMaximum, "QSizePolicy::Maximum") \
    WORD(kSizePolicyPreferred, "QSizePolicy::Preferred") \
    WORD(kSizePolicyMinimumExpanding, "QSizePolicy::MinimumExpanding") \
    WORD(kSizePolicyExpanding, "QSizePolicy::Expanding") \
    WORD(kSizePolicyIgnored, "QSizePolicy::Ignored") \
    /* attribute names */ \
    WORD(kClassAttribute, "class") \
    WORD(kLocationAttribute, "location") \
    WORD(kNameAttribute, "name") \
    WORD(kPathAttribute, "path") \
    WORD(kPrefixAttribute, "prefix") \
    WORD(kTypeAttribute, "type") \
    WORD(kVersionAttribute, "version") \
    WORD(kRowAttribute, "row") \
    WORD(kColumnAttribute, "column") \
    WORD(kRowspanAttribute, "rowspan") \
    WORD(kColspanAttribute, "colspan") \
    WORD(kHbarpolicyAttribute, "hbarpolicy") \
    WORD(kVbarpolicyAttribute, "vbarpolicy") \
    /* texture definition names */ \
    WORD(kSingleBlock, "SingleBlock") \
    WORD(kTile3x3, "Tile3x3") \
    WORD(kRepeatableBlock, "RepeatableBlock") \
    WORD(kBlockWidth, "blockWidth") \
    WORD(kBlockHeight, "blockHeight") \
    WORD(kSpreadOnX, "spreadOnX") \
    WORD(kSpreadOnY, "spreadOnY") \
    WORD(kInvert, "invert") \
    WORD(kDefaultFont, "defaultFont") \
    /* element tags */ \
    WORD(kBoolTag, "bool") \
    WORD(kColorTag, "color") \
    WORD(kConnectionTag, "connection") \
    WORD(kConnectionsTag, "connections") \
    WORD(kDoubleTag, "double") \
    WORD(kEnumTag, "enum") \
    WORD(kFileTag, "file") \
    WORD(kFontTag, "font") \
    WORD(kHintsTag, "hints") \
    WORD(kIncludeTag, "include") \
    WORD(kItemTag, "item") \
    WORD(kLayoutTag, "layout") \
    WORD(kUiTag, "ui") \
    WORD(kNumberTag, "number") \
    WORD(kParametersTag, "parameters") \
    WORD(kPixmapTag, "pixmap") \
    WORD(kSoundTag, "sound") \
    WORD(kPropertyTag, "property") \
    WORD(kReceiverTag, "receiver") \
    WORD(kRectTag, "rect") \
    WORD(kRelativeTag, "relative") \
    WORD(kResourcesTag, "resources") \
    WORD(kSenderTag, "sender") \
    WORD(kSetTag, "set") \
    WORD(kSignalTag, "signal") \
    WORD(kSizeTag, "size") \
    WORD(kSizepolicyTag, "sizepolicy") \
    WORD(kSlotTag, "slot") \
    WORD(kSpacerTag, "spacer") \
    WORD(kStringTag, "string") \
    WORD(kTabstopTag, "tabstop") \
    WORD(kTabstopsTag, "tabstops") \
    WORD(kWidgetTag, "widget") \
    /* signal names; the last four carry two coordinates */ \
    WORD(kAnimateSignal, "animate()") \
    WORD(kAddChildSignal, "add_child()") \
    WORD(kChangedSignal, "changed()") \
    WORD(kChildGrabFocusSignal, "child_grab_focus()") \
    WORD(kClickedSignal, "clicked()") \
    WORD(kClosedSignal, "closed()") \
    WORD(kDataUpdatedSignal, "data_updated()") \
    WORD(kEnterTextModeSignal, "enter_text_mode()") \
    WORD(kFocusGrabSignal, "focus_grab()") \
    WORD(kFocusLoseSignal, "focus_lose()") \
    WORD(kLeaveTextModeSignal, "leave_text_mode()") \
    WORD(kLoadedSignal, "loaded()") \
    WORD(kMouseEnterSignal, "mouse_enter()") \
    WORD(kMouseLeaveSignal, "mouse_leave()") \
    WORD(kRecomputeLayoutSignal, "recompute_layout()") \
    WORD(kRemoveChildSignal, "remove_child()") \
    WORD(kVisibilityChangedSignal, "visibility_changed()") \
    WORD(kDestroyedSignal, "destroyed()") \
    WORD(kMouseMoveSignal, "mouse_move()") \
    WORD(kPressedSignal, "pressed()") \
    WORD(kReleasedSignal, "released()") \
    WORD(kDragSignal, "drag()") \
    /* children of value elements */ \
    WORD(kXChild, "x") \
    WORD(kYChild, "y") \
    WORD(kWidthChild, "width") \
    WORD(kHeightChild, "height") \
    WORD(kHsizetypeChild, "hsizetype") \
    WORD(kVsizetypeChild, "vsizetype") \
    WORD(kHorstretchChild, "horstretch") \
    WORD(kVerstretchChild, "verstretch") \
    /* resource files */ \
    WORD(kRccTag, "RCC") \
    WORD(kTextureGroupTag, "texture") \
    WORD(kQResourceTag, "qresource") \
    WORD(kStyleRuleTag, "style") \
    WORD(kFontsPrefix, "/Fonts") \
    WORD(kSoundsPrefix, "/Sounds") \
    /* class names of registers without a .ui class */ \
    WORD(kFrameClass, "GUI::Frame") \
    WORD(kLayoutClass, "GUI::Layout") \
    WORD(kWidgetClass, "GUI::Widget")
// clang-format on

#define GUI_VOCABULARY_ID(id, text) id,
// Each word becomes its text followed by a comma, so the expansion is the initialiser list of
// Vocabulary in list order. kVersion becomes "5.0", kSecondVersion becomes "1.0", and so on. The
// id macro above yields the matching enumerators in the same positions, which is what makes
// Vocabulary[id] the text of id.
#define GUI_VOCABULARY_TEXT(id, text) text,
// The ids are numbered from 0 in list order because no enumerator is given a value. The underlying
// type is one byte, so the largest enumerator, kWordCount, can be at most 255. A list that grows
// past 255 words gives kWordCount a value the type cannot hold, and the enum no longer compiles.
// Words with the same text, such as kPrefixProperty and kPrefixAttribute, still get distinct ids.
enum Word : uint8_t
{
    // kWordCount comes right after the last generated id, so its value equals the number of words
    // in the list. It sizes the Vocabulary array, and the assertion below checks it.
    GUI_VOCABULARY(GUI_VOCABULARY_ID) kWordCount
};
// An inline constexpr variable is a single array shared by every translation unit that includes
// the header, and it is usable in constant expressions. Its entries point at string literals and
// must not be written through. Index it only with a Word below kWordCount.
inline constexpr const char* Vocabulary[kWordCount] = {GUI_VOCABULARY(GUI_VOCABULARY_TEXT)};
#undef GUI_VOCABULARY_ID
#undef GUI_VOCABULARY_TEXT
// Adding or removing a WORD changes kWordCount, so the build stops here until this number is
// updated. That forces anyone who edits the list to notice the change. The check cannot catch
// words that were reordered or swapped within the list.
static_assert(kWordCount == 215, "the vocabulary has 215 names");

// The signals that carry two coordinates: "mouse_move()", "pressed()", "released()", "drag()".
inline bool IsXYSignalName(std::string_view name)
{
    // This loop relies on the four coordinate signals being adjacent in the list, with
    // mouse_move() first and drag() last. Inserting another WORD between them would make that word
    // count as an XY signal. Moving either end out of place would drop signals from the test.
    // Comparing a string_view with a const char* compares the characters, not the pointers.
    for (int word = kMouseMoveSignal; word <= kDragSignal; ++word)
        if (name == Vocabulary[word])
            return true;
    // Any other text answers false, including the other signal names such as clicked() and the
    // empty string.
    return false;
}
} // namespace GUI
