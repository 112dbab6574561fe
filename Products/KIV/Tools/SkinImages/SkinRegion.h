#pragma once

#include <QRect>
#include <QSize>

#include <string>

// The sheets whose pixel layout the program fixes.
enum class SkinSheet
{
    Controls,   // "Graphics/KIVgraphics01.png"
    Popup,      // "Graphics/General/Popup Final.png"
    EditScreen, // "Graphics/EditScreen/EditMode_Final.png"
    Toolbar,    // "Graphics/Interface/Toolbar.png", the main window's toolbar
    Icons02,    // "Graphics/Icon_general02.png", the palette filter's buttons and the tool buttons
    Icons,      // "Graphics/Icon_general.png", colour swatches and the group tree's buttons
    HingePanel, // "Graphics/General/Icon_BI2.png", the angle panel, the guide's frames
    Unhide,     // "Graphics/EditScreen/UI02.png", the hide tool's show-all button
    Divider,    // "Graphics/EditScreen/DefaultDivider.png", a main group without its own picture
    RotationArrow,         // "Graphics/EditScreen/Rotation_Arrow.png", the hinge rings' band
    RotationArrowSelected, // "Graphics/EditScreen/Rotation_Arrow_Selected.png"
    AlignFirst,            // "Graphics/EditScreen/H-A_arrowCircle1.png", hinge-align markers
    AlignSecond,           // "Graphics/EditScreen/H-A_arrowCircle2.png"
    AlignFailed,           // "Graphics/EditScreen/H-A_arrowCircle2B.png"
    CameraControl          // "Graphics/EditScreen/CameraControl.png", drawn by CameraControlPicture
};

// What a region shows; the painter knows how each one looks.
enum class SkinLook
{
    WindowFrame,
    CaptionMinimize,
    CaptionRestore,
    PushButton,
    PopUpPanel,
    DropDownField,
    DropDownArrow,
    DropDownList,
    SliderTrack,
    SliderTrackTicked,
    SliderThumb,
    SliderDecrease,
    SliderIncrease,
    ProgressTrack,
    ProgressFill,
    PaneGripLeft,
    PaneGripRight,
    PaneTabLeft,
    PaneTabRight,
    PaneTabLeftToggled,
    PaneTabRightToggled,
    RecentFrame,
    RecentFrameHighlighted,
    FlexMarker,
    MaterialFrame,
    GroupSeparator,
    TemplateBox,
    TemplateBoxHighlighted,
    DeleteButton,
    GroupBox,
    DisclosureExpanded,
    DisclosureCollapsed,
    AlertInformation,
    AlertWarning,
    AlertError,
    AlertQuestion,
    ProgressIcon,
    CheckBox,
    CheckBoxChecked,
    RestartIcon,
    DialogSeparator,
    CountBadge,
    CountBadgeNegative,
    CellButton,
    CellHighlight,
    CellToggled,
    DividerOn,
    DividerOff,
    ScrollTabVertical,
    ScrollTabHorizontal,
    ScrollTrackVertical,
    ScrollTrackHorizontal,
    ScrollUp,
    ScrollDown,
    ScrollLeft,
    ScrollRight,
    ToolbarFrame,
    ToolQuit,
    ToolConsole,
    RemoveFilterButton,
    PickerMark,
    RemoveBrickItem,
    DividerPicture,
    // The colour swatch: a light area the material colour tints, and what is drawn over it.
    SwatchColourArea,
    SwatchFrame,
    SwatchSelection,
    SwatchHover,
    GroupAddBricks,
    GroupRemoveBricks,
    GroupCreateSubgroup,
    UnhideButton,
    RotationBand,
    RotationBandSelected,
    AlignMarkerFirst,
    AlignMarkerSecond,
    AlignMarkerFailed,
    AnglePanel,
    DialPointer,
    AngleButtonWide,
    AngleButtonTall,
    AngleButtonDiagonal,
    // The building guide's part-picture frame, one look per quadrant, its
    // preview column and the step slider's track.
    GuidePartsTopLeft,
    GuidePartsTopRight,
    GuidePartsBottomLeft,
    GuidePartsBottomRight,
    GuidePreviewTop,
    GuidePreviewMiddle,
    GuidePreviewBottom,
    GuidePictureBackground,
    GuideSliderTrack,
    // The edit mode's tool buttons, one look per tool.
    ToolSingleSelection,
    ToolMultipleSelection,
    ToolConnectedSelection,
    ToolSameColourSelection,
    ToolSameShapeSelection,
    ToolSameColourAndShapeSelection,
    ToolHinge,
    ToolHingeAlign,
    ToolStringPull,
    ToolClickPull,
    ToolClone,
    ToolColourPicker,
    ToolPaintBucket,
    ToolDelete,
    ToolMaterial,
    ToolDecoration,
    ToolHide,
    ToolMove,
    // The document toolbar's buttons, drawn like the tool buttons.
    DocumentNew,
    DocumentOpen,
    DocumentSave,
    DocumentUndo,
    DocumentRedo
};

// A button's four looks, in the order the program asks for them.
enum class SkinState
{
    Up,
    Over,
    Down,
    Disabled
};

// One named picture: the sheet it lies in, its pixel rectangle there and how
// it is drawn. The name is dotted below the sheet's element in the image
// descriptions ("button.up" of the controls sheet is "KIVgraphics01.button.up").
struct SkinRegion
{
    SkinSheet sheet;
    std::string name;
    QRect rect;
    SkinLook look;
    SkinState state = SkinState::Up;
};

// A sheet's file below the asset folder, its element name in the image
// descriptions and its size in pixels.
struct SkinSheetInfo
{
    SkinSheet sheet;
    const char* element;
    const char* file;
    QSize size;
};
