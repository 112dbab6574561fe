/*
 * Keeps the pixel layout of the skin sheets as code. A row of Add functions, roughly one per sheet
 * or group of controls, appends named rectangles to a single TableBuilder, and BuildRegions calls
 * them in a fixed order that becomes the order of the finished list. Buttons go through helpers
 * that pair corners, name suffixes and states by index, so one call yields a whole set of looks.
 * The public functions hand out two lists, sheets and regions, each built on first use and shared
 * from then on.
 */
#include "SkinImages/SkinRegionTable.h"

#include <array>

namespace {

// Entry i names the look of kStates[i], so the two arrays have to stay in the same order.
constexpr std::array<const char*, 4> kStateSuffixes = {".up", ".over", ".down", ".disabled"};
// Pairs with the first three entries of kStates, which are Up, Over and Down; there is no suffix
// for Disabled.
constexpr std::array<const char*, 3> kThreeStateSuffixes = {".normal", ".hover", ".pressed"};
// The order that corners follow in calls to the button helpers. Swapping two entries would attach
// the wrong state to the pictures while their names and places stayed the same.
constexpr std::array<SkinState, 4> kStates = {SkinState::Up, SkinState::Over, SkinState::Down,
                                              SkinState::Disabled};

// Collects regions in the order of the calls. It stores what it is given and compares nothing, so
// unique names within a sheet and rectangles that fit the sheet are up to the calling code.
class TableBuilder
{
public:
    // The name is stored exactly as given, with no suffix added. The default state suits pictures
    // that have a single look.
    void Add(SkinSheet sheet, const std::string& name, QRect rect, SkinLook look,
             SkinState state = SkinState::Up)
    {
        // The braces fill SkinRegion by position, so a change to the order of that struct's fields
        // has to be repeated here.
        regions.push_back({sheet, name, rect, look, state});
    }

    // A button's four looks at the given top-left corners, all of one size.
    void AddButton(SkinSheet sheet, const std::string& base, const std::array<QPoint, 4>& corners, QSize size,
                   SkinLook look)
    {
        // Corners come in the order up, over, down, disabled. For the base "button" the first
        // corner (99, 171) becomes "button.up" and the last, (153, 171), becomes
        // "button.disabled".
        AddStates(sheet, base, corners, kStateSuffixes, size, look);
    }

    // A button of three looks (up, over, down) for controls without a disabled picture.
    void AddThreeStateButton(SkinSheet sheet, const std::string& base, const std::array<QPoint, 3>& corners,
                             QSize size, SkinLook look)
    {
        // For the base "unhide" this gives "unhide.normal" at (2, 2), "unhide.hover" at (2, 51)
        // and "unhide.pressed" at (2, 99).
        AddStates(sheet, base, corners, kThreeStateSuffixes, size, look);
    }

    // Public so that BuildRegions can move the finished list out without a copy.
    std::vector<SkinRegion> regions;

private:
    // Count is deduced from both arrays, so a list of corners whose length differs from that of
    // its suffixes does not compile.
    template <size_t Count>
    void AddStates(SkinSheet sheet, const std::string& base, const std::array<QPoint, Count>& corners,
                   const std::array<const char*, Count>& suffixes, QSize size, SkinLook look)
    {
        // Index i picks corner, suffix and state together. Count may be at most 4, the length of
        // kStates.
        for (size_t i = 0; i < Count; ++i)
            Add(sheet, base + suffixes[i], QRect(corners[i], size), look, kStates[i]);
    }
};

void AddWindowAndButtons(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Controls;
    // QRect built from two points includes both of them: x runs from 36 to 56 and y from 232 to
    // 316, which makes 21 by 85 pixels. The rectangles given by position and size elsewhere need
    // no such extra pixel in the sum.
    table.Add(sheet, "windowframe", QRect(QPoint(36, 232), QPoint(56, 316)), SkinLook::WindowFrame);
    const QSize caption(13, 13);
    // The first corner is spelled out as QPoint on purpose. With a bare {52, 0} in front, the
    // compiler would take those braces as the start of std::array's inner array and reject the
    // remaining corners.
    table.AddButton(sheet, "minimizebutton", {QPoint(52, 0), {68, 0}, {84, 0}, {100, 0}}, caption,
                    SkinLook::CaptionMinimize);
    table.AddButton(sheet, "restorebutton", {QPoint(52, 32), {68, 32}, {84, 32}, {100, 32}}, caption,
                    SkinLook::CaptionRestore);
    // The corners are 18 pixels apart and each look is 16 wide, which leaves 2 unused pixels
    // between neighbours.
    table.AddButton(sheet, "button", {QPoint(99, 171), {117, 171}, {135, 171}, {153, 171}}, QSize(16, 26),
                    SkinLook::PushButton);
    table.Add(sheet, "popup", QRect(169, 341, 44, 44), SkinLook::PopUpPanel);
}

void AddDropDownAndSlider(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Controls;
    table.Add(sheet, "dropdown.field", QRect(45, 437, 6, 22), SkinLook::DropDownField);
    // The four looks form a block of two by two: up and over on the row at y = 367, down and
    // disabled below them at y = 391.
    table.AddButton(sheet, "dropdown.arrow", {QPoint(44, 367), {64, 367}, {44, 391}, {64, 391}},
                    QSize(16, 22), SkinLook::DropDownArrow);
    table.Add(sheet, "dropdown.list", QRect(45, 520, 24, 178), SkinLook::DropDownList);

    // A track has only an enabled and a disabled look, so it is added by hand and its state is
    // part of the name without a dot. The enabled picture is 60 pixels wide, the other three
    // tracks are 61.
    table.Add(sheet, "slider.track", QRect(169, 257, 60, 7), SkinLook::SliderTrack);
    table.Add(sheet, "slider.trackdisabled", QRect(169, 248, 61, 7), SkinLook::SliderTrack,
              SkinState::Disabled);
    table.Add(sheet, "slider.alternatetrack", QRect(99, 257, 61, 7), SkinLook::SliderTrackTicked);
    table.Add(sheet, "slider.alternatetrackdisabled", QRect(99, 248, 61, 7), SkinLook::SliderTrackTicked,
              SkinState::Disabled);
    // Three looks share the row at y = 267; the disabled one wraps round to (251, 284).
    table.AddButton(sheet, "slider.thumb", {QPoint(251, 267), {264, 267}, {277, 267}, {251, 284}},
                    QSize(11, 15), SkinLook::SliderThumb);
    // Decrease and increase share one row. The last decrease look covers x = 156 to 172 and the
    // first increase look starts at 175, so the two sets stay apart.
    table.AddButton(sheet, "slider.decrease", {QPoint(99, 266), {118, 266}, {137, 266}, {156, 266}},
                    QSize(17, 16), SkinLook::SliderDecrease);
    table.AddButton(sheet, "slider.increase", {QPoint(175, 266), {194, 266}, {213, 266}, {232, 266}},
                    QSize(17, 16), SkinLook::SliderIncrease);

    table.Add(sheet, "progress.track", QRect(288, 512, 272, 27), SkinLook::ProgressTrack);
    table.Add(sheet, "progress.fill", QRect(288, 475, 272, 25), SkinLook::ProgressFill);
}

// The right-side pane pictures are the left-side ones 20 pixels further right.
void AddPaneTabs(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Controls;
    // A tab is 13 pixels wide, so the right-side picture, 20 pixels further on, begins 7 pixels
    // after the left one ends.
    const QSize tab(13, 28);
    // The left-side looks lie 40 pixels apart, which leaves room for a right-side look between
    // each two: left normal at 299, right normal at 319, left hover at 339, right hover at 359.
    const std::array<QPoint, 3> plain = {QPoint(299, 165), {339, 165}, {379, 165}};
    const std::array<QPoint, 3> toggled = {QPoint(419, 165), {459, 165}, {499, 165}};
    // Three looks per position; the tab has no disabled picture.
    const std::array<const char*, 3> suffixes = {".normal", ".hover", ".pressed"};
    // The first pass adds the left side without a shift, the second the right side shifted by 20
    // pixels.
    for (int side = 0; side < 2; ++side)
    {
        const std::string prefix = side == 0 ? "panetab.left" : "panetab.right";
        const QPoint shift(20 * side, 0);
        const SkinLook plainLook = side == 0 ? SkinLook::PaneTabLeft : SkinLook::PaneTabRight;
        const SkinLook toggledLook = side == 0 ? SkinLook::PaneTabLeftToggled : SkinLook::PaneTabRightToggled;
        for (size_t i = 0; i < suffixes.size(); ++i)
        {
            // The loop runs over three suffixes, so it uses kStates[0] to kStates[2] and does not
            // reach Disabled.
            table.Add(sheet, prefix + suffixes[i], QRect(plain[i] + shift, tab), plainLook, kStates[i]);
            // The toggled mark goes before the state. On the second pass with i = 1 the name is
            // "panetab.right.toggled.hover" and its corner is (459 + 20, 165), that is (479, 165).
            table.Add(sheet, prefix + ".toggled" + suffixes[i], QRect(toggled[i] + shift, tab), toggledLook,
                      kStates[i]);
        }
    }
    // Both points are included, so the grip is 13 by 2 pixels. It lies inside the normal left tab,
    // which covers y = 165 to 192, and therefore has to be added after the loop.
    table.Add(sheet, "panegrip.left", QRect(QPoint(299, 190), QPoint(311, 191)), SkinLook::PaneGripLeft);
    // The same strip of the normal right tab, whose left edge is 299 + 20 = 319.
    table.Add(sheet, "panegrip.right", QRect(QPoint(319, 190), QPoint(331, 191)), SkinLook::PaneGripRight);
}

void AddFramesAndMarkers(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Controls;
    // The plain and the highlighted frame are equal in size and 21 pixels apart, 2 more than their
    // width.
    table.Add(sheet, "recentmodel", QRect(15, 124, 19, 101), SkinLook::RecentFrame);
    table.Add(sheet, "recentmodelover", QRect(36, 124, 19, 101), SkinLook::RecentFrameHighlighted);
    table.Add(sheet, "flexmarker", QRect(183, 294, 14, 14), SkinLook::FlexMarker);
    table.Add(sheet, "materialframe", QRect(73, 520, 24, 24), SkinLook::MaterialFrame);
    table.Add(sheet, "materialseparator", QRect(169, 393, 3, 5), SkinLook::GroupSeparator);

    // Named pictures whose place the program leaves to the sheet; they keep
    // clear of the building guide's slider.
    table.Add(sheet, "templatebox", QRect(780, 0, 24, 24), SkinLook::TemplateBox);
    table.Add(sheet, "templateboxover", QRect(810, 0, 24, 24), SkinLook::TemplateBoxHighlighted);
    // The last look ends at x = 735 and the row at y = 15. The guide slider's thumbs lie to the
    // left and end at x = 632, and its track begins only at y = 45.
    table.AddButton(sheet, "deletebutton", {QPoint(660, 0), {680, 0}, {700, 0}, {720, 0}}, QSize(16, 16),
                    SkinLook::DeleteButton);
    // Covers x = 780 to 951 and y = 40 to 155, which puts it to the right of the guide slider's
    // track, whose last column is 736.
    table.Add(sheet, "groupbox", QRect(780, 40, 172, 116), SkinLook::GroupBox);
    // The ".closed" pictures belong to an expanded row, the ".open" ones to a
    // collapsed row.
    table.AddButton(sheet, "disclosurebutton.closed", {QPoint(600, 170), {620, 170}, {640, 170}, {660, 170}},
                    QSize(13, 13), SkinLook::DisclosureExpanded);
    // Continues the row of the expanded looks, whose last picture ends at x = 672.
    table.AddButton(sheet, "disclosurebutton.open", {QPoint(680, 170), {700, 170}, {720, 170}, {740, 170}},
                    QSize(13, 13), SkinLook::DisclosureCollapsed);
}

// The building guide's step slider: its track, and its thumb's looks in the
// slider's order (idle, under the mouse, dragged, disabled).
void AddGuideSlider(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Controls;
    // Covers x = 587 to 736 and y = 45 to 76, just below the thumbs, which end at y = 39.
    table.Add(sheet, "guideslider.track", QRect(587, 45, 150, 32), SkinLook::GuideSliderTrack);
    // Uses the same look as "slider.thumb", but at 10 by 30 instead of 11 by 15 pixels. A change
    // to how SliderThumb is drawn has to suit both sizes.
    table.AddButton(sheet, "guideslider.thumb", {QPoint(587, 10), {599, 10}, {611, 10}, {623, 10}},
                    QSize(10, 30), SkinLook::SliderThumb);
}

void AddPopupSheet(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Popup;
    // The icons are all 59 pixels square, but their corners do not form an even grid: the right
    // column starts at 453 in the first row and at 452 in the second.
    const QSize icon(59, 59);
    table.Add(sheet, "alert.information", QRect(QPoint(389, 63), icon), SkinLook::AlertInformation);
    table.Add(sheet, "alert.warning", QRect(QPoint(453, 0), icon), SkinLook::AlertWarning);
    table.Add(sheet, "alert.error", QRect(QPoint(389, 126), icon), SkinLook::AlertError);
    table.Add(sheet, "alert.question", QRect(QPoint(389, 0), icon), SkinLook::AlertQuestion);
    table.Add(sheet, "progress", QRect(QPoint(452, 63), icon), SkinLook::ProgressIcon);

    // Each check-box cell serves two of the toggle's eight states.
    table.Add(sheet, "checkbox.off", QRect(QPoint(0, 182), QPoint(12, 194)), SkinLook::CheckBox,
              SkinState::Up);
    // The check-box cells touch each other without a gap: this one covers x = 13 to 25, the one
    // before it ends at 12. Drawing that leaves its cell would show in the neighbour.
    table.Add(sheet, "checkbox.on", QRect(QPoint(13, 182), QPoint(25, 194)), SkinLook::CheckBoxChecked,
              SkinState::Up);
    table.Add(sheet, "checkbox.offpressed", QRect(QPoint(26, 182), QPoint(38, 194)), SkinLook::CheckBox,
              SkinState::Down);
    // Ends at x = 50, so this cell is 12 pixels wide while the other three are 13.
    table.Add(sheet, "checkbox.onpressed", QRect(QPoint(39, 182), QPoint(50, 194)), SkinLook::CheckBoxChecked,
              SkinState::Down);

    table.Add(sheet, "restart", QRect(233, 217, 26, 25), SkinLook::RestartIcon);
    table.Add(sheet, "separator", QRect(135, 201, 338, 2), SkinLook::DialogSeparator);
}

void AddEditScreenSheet(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::EditScreen;
    // The count badge doubles as the shared tooltip's frame.
    table.Add(sheet, "badge", QRect(QPoint(374, 27), QPoint(380, 33)), SkinLook::CountBadge);
    // Both badges are 7 by 7 pixels, counted with their end points, and 3 unused columns lie
    // between them.
    table.Add(sheet, "badgenegative", QRect(QPoint(384, 27), QPoint(390, 33)), SkinLook::CountBadgeNegative);

    table.Add(sheet, "cell.plain", QRect(260, 200, 44, 14), SkinLook::CellButton);
    // Ends at x = 403, one free column before the divider mark that starts at 405 on the same row.
    table.Add(sheet, "cell.highlight", QRect(360, 205, 44, 14), SkinLook::CellHighlight);
    // Shares its look with "cell.plain" at a much smaller size, 9 by 9 pixels. It ends at y = 198,
    // just above that cell's first row at 200.
    table.Add(sheet, "boxfilter.plain", QRect(256, 190, 9, 9), SkinLook::CellButton);
    table.Add(sheet, "boxfilter.toggled", QRect(360, 223, 9, 9), SkinLook::CellToggled);
    table.Add(sheet, "divider.on", QRect(405, 205, 14, 14), SkinLook::DividerOn);
    table.Add(sheet, "divider.off", QRect(405, 223, 14, 14), SkinLook::DividerOff);
    // The mark of a palette item that stands for several colours of one design.
    table.Add(sheet, "pickermark", QRect(406, 175, 16, 16), SkinLook::PickerMark);
    // The paint chooser's extra item, which removes the clicked brick.
    table.Add(sheet, "removebrick", QRect(193, 386, 48, 48), SkinLook::RemoveBrickItem);

    table.Add(sheet, "scroll.verticaltab", QRect(311, 160, 12, 8), SkinLook::ScrollTabVertical);
    // The horizontal tab has the vertical one's measurements exchanged, 8 by 12 instead of 12 by
    // 8. The tracks differ more: 16 by 3 for the vertical one and 4 by 16 for the horizontal one.
    table.Add(sheet, "scroll.horizontaltab", QRect(494, 252, 8, 12), SkinLook::ScrollTabHorizontal);
    table.Add(sheet, "scroll.verticaltrack", QRect(341, 163, 16, 3), SkinLook::ScrollTrackVertical);
    table.Add(sheet, "scroll.horizontaltrack", QRect(493, 270, 4, 16), SkinLook::ScrollTrackHorizontal);
    // Up and down buttons use the same four columns, 32 pixels apart. The up row ends at y = 138
    // and the down row begins at 141.
    table.AddButton(sheet, "scroll.upbutton", {QPoint(309, 125), {341, 125}, {373, 125}, {405, 125}},
                    QSize(16, 14), SkinLook::ScrollUp);
    table.AddButton(sheet, "scroll.downbutton", {QPoint(309, 141), {341, 141}, {373, 141}, {405, 141}},
                    QSize(16, 14), SkinLook::ScrollDown);
    // Left and right buttons also share their columns, 29 pixels apart, with the right buttons on
    // the upper row at y = 252.
    table.AddButton(sheet, "scroll.leftbutton", {QPoint(376, 270), {405, 270}, {434, 270}, {463, 270}},
                    QSize(14, 16), SkinLook::ScrollLeft);
    table.AddButton(sheet, "scroll.rightbutton", {QPoint(376, 252), {405, 252}, {434, 252}, {463, 252}},
                    QSize(14, 16), SkinLook::ScrollRight);
}

// The toolbar's panel, stretched as a nine-part frame, and its tool buttons.
// The button under the palette's bag list that takes the bag filter off again.
void AddIconSheet(TableBuilder& table)
{
    // Each look is 130 pixels wide and they repeat every 138. The row at y = 358 is far below the
    // tool and document buttons on this sheet, whose last row ends at y = 141.
    table.AddButton(SkinSheet::Icons02, "removefilter", {QPoint(3, 358), {141, 358}, {279, 358}, {417, 358}},
                    QSize(130, 55), SkinLook::RemoveFilterButton);
}

// The document toolbar's buttons continue the tools' columns, in the toolbar's order:
// command c's button of state s lies at (2 + 36 * (firstColumn + c), 2 + 36 * s).
void AddDocumentButtons(TableBuilder& table, int firstColumn)
{
    // The order of the entries decides the column, so a new command belongs at the end unless the
    // pictures move too.
    const struct
    {
        const char* name;
        SkinLook look;
    } commands[] = {
        {"new", SkinLook::DocumentNew},   {"open", SkinLook::DocumentOpen}, {"save", SkinLook::DocumentSave},
        {"undo", SkinLook::DocumentUndo}, {"redo", SkinLook::DocumentRedo},
    };
    int column = firstColumn;
    for (const auto& command : commands)
    {
        // The column is read first and then advanced. Called with firstColumn = 18, "new" lies at
        // x = 2 + 36 * 18 = 650 and "redo", four columns on, at x = 794, which ends at 825 on a
        // sheet 1024 pixels wide.
        const int x = 2 + 36 * column++;
        // AddButton appends the state, which gives names such as "document.new.up". The four
        // corners go down one column, one row for each state.
        table.AddButton(SkinSheet::Icons02, std::string("document.") + command.name,
                        {QPoint(x, 2), {x, 38}, {x, 74}, {x, 110}}, QSize(32, 32), command.look);
    }
}

// One column per tool in the edit mode's tool table order, one row per state:
// a tool's button of state s lies at (2 + 36 * tool, 2 + 36 * s), 32 by 32.
void AddToolButtons(TableBuilder& table)
{
    // The position in this list is the column on the sheet. An entry inserted in the middle moves
    // the tools after it, and the document buttons as well, 36 pixels to the right.
    const struct
    {
        const char* name;
        SkinLook look;
    } tools[] = {
        {"singleSelectionTool", SkinLook::ToolSingleSelection},
        {"multipleSelectionTool", SkinLook::ToolMultipleSelection},
        {"connectedSelectionTool", SkinLook::ToolConnectedSelection},
        {"sameColorSelectionTool", SkinLook::ToolSameColourSelection},
        {"sameShapeSelectionTool", SkinLook::ToolSameShapeSelection},
        {"sameColorAndShapeSelectionTool", SkinLook::ToolSameColourAndShapeSelection},
        {"hingeTool", SkinLook::ToolHinge},
        {"hingeAlignTool", SkinLook::ToolHingeAlign},
        {"stringPullTool", SkinLook::ToolStringPull},
        {"clickPullTool", SkinLook::ToolClickPull},
        {"cloneTool", SkinLook::ToolClone},
        {"colorPickerTool", SkinLook::ToolColourPicker},
        {"paintBucketTool", SkinLook::ToolPaintBucket},
        {"deleteTool", SkinLook::ToolDelete},
        {"materialTool", SkinLook::ToolMaterial},
        {"decorationTool", SkinLook::ToolDecoration},
        {"hideTool", SkinLook::ToolHide},
        {"moveTool", SkinLook::ToolMove},
    };
    int column = 0;
    for (const auto& tool : tools)
    {
        // For example "hingeTool" is entry 6, so x = 2 + 36 * 6 = 218 and its disabled look lies
        // at (218, 110).
        const int x = 2 + 36 * column++;
        table.AddButton(SkinSheet::Icons02, std::string("tool.") + tool.name,
                        {QPoint(x, 2), {x, 38}, {x, 74}, {x, 110}}, QSize(32, 32), tool.look);
    }
    // After the loop column equals the number of tools, 18, which is the first free column. The
    // document buttons therefore follow without a number of their own to maintain.
    AddDocumentButtons(table, column);
}

// The colour swatch's pieces, and the group tree's buttons beside each
// group's picture.
void AddIconsSheet(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Icons;
    const QSize swatch(34, 34);
    // The four pieces stand 46 pixels apart on one row, but are listed in another order than they
    // lie there: frame at 195, hover at 241, selection at 287 and colour at 333.
    table.Add(sheet, "swatch.colour", QRect(QPoint(333, 590), swatch), SkinLook::SwatchColourArea);
    table.Add(sheet, "swatch.frame", QRect(QPoint(195, 590), swatch), SkinLook::SwatchFrame);
    table.Add(sheet, "swatch.selected", QRect(QPoint(287, 590), swatch), SkinLook::SwatchSelection);
    table.Add(sheet, "swatch.hover", QRect(QPoint(241, 590), swatch), SkinLook::SwatchHover);

    const QSize large(38, 38);
    // The large buttons repeat every 42 pixels both across and down, 4 more than their size.
    table.AddButton(sheet, "addbricksbutton", {QPoint(10, 650), {52, 650}, {94, 650}, {136, 650}}, large,
                    SkinLook::GroupAddBricks);
    table.AddButton(sheet, "removebricksbutton", {QPoint(10, 692), {52, 692}, {94, 692}, {136, 692}}, large,
                    SkinLook::GroupRemoveBricks);
    // Smaller buttons with a smaller step: 28 pixels wide, repeated every 32, again with 4 pixels
    // between them.
    table.AddButton(sheet, "createsubgroupbutton", {QPoint(10, 734), {42, 734}, {74, 734}, {106, 734}},
                    QSize(28, 28), SkinLook::GroupCreateSubgroup);
}

// The hinge tool's angle panel: the dial face, the pointer in its looks and
// the buttons that set the angle to a multiple of 45 degrees.
void AddHingePanelSheet(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::HingePanel;
    table.Add(sheet, "anglepanel", QRect(313, 70, 145, 145), SkinLook::AnglePanel);
    const QSize pointer(30, 80);
    // The pointer has no pressed look. Its turning picture uses the Over state, and the names
    // differ from the usual suffixes, which is why the three are added one by one.
    table.Add(sheet, "dial.resting", QRect(QPoint(413, 221), pointer), SkinLook::DialPointer, SkinState::Up);
    table.Add(sheet, "dial.turning", QRect(QPoint(445, 221), pointer), SkinLook::DialPointer, SkinState::Over);
    table.Add(sheet, "dial.disabled", QRect(QPoint(477, 221), pointer), SkinLook::DialPointer,
              SkinState::Disabled);
    // Corners are listed by state, not from left to right: normal at 400, hover at 470 and pressed
    // between them at 435. Sorting them by position would exchange hover and pressed.
    table.AddThreeStateButton(sheet, "anglebutton.wide", {QPoint(400, 51), {470, 51}, {435, 51}}, QSize(33, 16),
                              SkinLook::AngleButtonWide);
    table.AddThreeStateButton(sheet, "anglebutton.tall", {QPoint(451, 16), {487, 16}, {469, 16}}, QSize(16, 33),
                              SkinLook::AngleButtonTall);
    // The looks occupy three cells of a small square: normal at the upper left, pressed at the
    // upper right and hover below it.
    table.AddThreeStateButton(sheet, "anglebutton.diagonal", {QPoint(410, 17), {427, 34}, {427, 17}},
                              QSize(16, 16), SkinLook::AngleButtonDiagonal);
}

// The building guide's part-picture frame, cut into its four quadrants, and
// the frame of the sub-assembly preview under it. The preview's two pictures
// stretch a patch of its top and middle pieces as their backgrounds, so those
// patches are listed after the pieces and drawn as plain fills.
void AddGuideFrames(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::HingePanel;
    // Quadrants start 102 pixels apart in both directions, at x = 209 and 311 and at y = 217 and
    // 319, so 2 pixels separate them on the sheet.
    const QSize quadrant(100, 100);
    table.Add(sheet, "guide.parts.topleft", QRect(QPoint(209, 217), quadrant), SkinLook::GuidePartsTopLeft);
    table.Add(sheet, "guide.parts.topright", QRect(QPoint(311, 217), quadrant), SkinLook::GuidePartsTopRight);
    table.Add(sheet, "guide.parts.bottomleft", QRect(QPoint(209, 319), quadrant),
              SkinLook::GuidePartsBottomLeft);
    table.Add(sheet, "guide.parts.bottomright", QRect(QPoint(311, 319), quadrant),
              SkinLook::GuidePartsBottomRight);
    // The three pieces are stacked with 2 free rows between them: y = 29 to 62, 65 to 105 and 108
    // to 115.
    table.Add(sheet, "guide.preview.top", QRect(1, 29, 200, 34), SkinLook::GuidePreviewTop);
    table.Add(sheet, "guide.preview.middle", QRect(1, 65, 200, 41), SkinLook::GuidePreviewMiddle);
    table.Add(sheet, "guide.preview.bottom", QRect(1, 108, 200, 8), SkinLook::GuidePreviewBottom);
    // Covers (10, 50) to (19, 59), wholly inside the top piece. Moving or shrinking that piece
    // means moving this patch with it.
    table.Add(sheet, "guide.preview.assemblybackground", QRect(10, 50, 10, 10),
              SkinLook::GuidePictureBackground);
    // Covers (20, 90) to (29, 99), inside the middle piece.
    table.Add(sheet, "guide.preview.modelbackground", QRect(20, 90, 10, 10),
              SkinLook::GuidePictureBackground);
}

// The pictures of the hide tool's button, the default main-group divider and
// the hinge tools' markers: each file is one sheet.
void AddToolPictureSheets(TableBuilder& table)
{
    // The looks are stacked and the steps are uneven, 49 and then 48 pixels: the hover look ends
    // at y = 98 and the pressed one starts at 99.
    table.AddThreeStateButton(SkinSheet::Unhide, "unhide", {QPoint(2, 2), {2, 51}, {2, 99}}, QSize(72, 48),
                              SkinLook::UnhideButton);
    // The four looks fill the 128 by 128 sheet completely: up and over in the upper half, down and
    // disabled in the lower.
    table.AddButton(SkinSheet::Divider, "maingroup", {QPoint(0, 0), {64, 0}, {0, 64}, {64, 64}}, QSize(64, 64),
                    SkinLook::DividerPicture);
    // The ring band shows the left half outside the ring and the right half
    // inside it; the picture repeats four times round.
    table.Add(SkinSheet::RotationArrow, "outward", QRect(0, 0, 64, 256), SkinLook::RotationBand);
    table.Add(SkinSheet::RotationArrow, "inward", QRect(64, 0, 64, 256), SkinLook::RotationBand);
    // The same names as on the unselected sheet. They stay distinct because a full name begins
    // with the sheet's element, here "Rotation_Arrow_Selected".
    table.Add(SkinSheet::RotationArrowSelected, "outward", QRect(0, 0, 64, 256), SkinLook::RotationBandSelected);
    table.Add(SkinSheet::RotationArrowSelected, "inward", QRect(64, 0, 64, 256), SkinLook::RotationBandSelected);
    // The single region covers the whole 128 by 128 sheet; the other two markers do the same.
    table.Add(SkinSheet::AlignFirst, "marker", QRect(0, 0, 128, 128), SkinLook::AlignMarkerFirst);
    table.Add(SkinSheet::AlignSecond, "marker", QRect(0, 0, 128, 128), SkinLook::AlignMarkerSecond);
    table.Add(SkinSheet::AlignFailed, "marker", QRect(0, 0, 128, 128), SkinLook::AlignMarkerFailed);
}

void AddToolbarSheet(TableBuilder& table)
{
    constexpr SkinSheet sheet = SkinSheet::Toolbar;
    table.Add(sheet, "frame", QRect(0, 0, 32, 32), SkinLook::ToolbarFrame);
    const QSize tool(28, 28);
    // Beside the frame, which ends at x = 31. The last look ends at x = 157 and the second row at
    // y = 61, so both rows fit the 160 by 64 sheet.
    table.AddButton(sheet, "quitbutton", {QPoint(34, 2), {66, 2}, {98, 2}, {130, 2}}, tool,
                    SkinLook::ToolQuit);
    table.AddButton(sheet, "consolebutton", {QPoint(34, 34), {66, 34}, {98, 34}, {130, 34}}, tool,
                    SkinLook::ToolConsole);
}

// Runs the Add functions in sequence and returns their joined list. Order matters where rectangles
// overlap: the guide's background patches and the pane grips have to come after the pictures they
// lie in, which their own functions already ensure.
std::vector<SkinRegion> BuildRegions()
{
    TableBuilder table;
    AddWindowAndButtons(table);
    AddDropDownAndSlider(table);
    AddPaneTabs(table);
    AddFramesAndMarkers(table);
    AddGuideSlider(table);
    AddPopupSheet(table);
    AddEditScreenSheet(table);
    AddToolbarSheet(table);
    AddIconSheet(table);
    // Adds the document toolbar's buttons too, as they continue the tools' columns.
    AddToolButtons(table);
    AddIconsSheet(table);
    AddHingePanelSheet(table);
    AddGuideFrames(table);
    AddToolPictureSheets(table);
    // The move is needed: regions is a member of a local object, not a local variable itself, so a
    // plain return would copy the whole vector.
    return std::move(table.regions);
}

} // namespace

const std::vector<SkinSheetInfo>& SkinRegionTable::Sheets()
{
    // Built on the first call, and C++ makes that initialisation happen once even with several
    // threads. The reference stays valid until the program ends. The first entry has a second role
    // as the fallback of Sheet.
    static const std::vector<SkinSheetInfo> sheets = {
        {SkinSheet::Controls, "KIVgraphics01", "Graphics/KIVgraphics01.png", QSize(1024, 1024)},
        {SkinSheet::Popup, "PopupFinal", "Graphics/General/Popup Final.png", QSize(512, 512)},
        {SkinSheet::EditScreen, "EditModeFinal", "Graphics/EditScreen/EditMode_Final.png", QSize(512, 512)},
        {SkinSheet::Toolbar, "Toolbar", "Graphics/Interface/Toolbar.png", QSize(160, 64)},
        {SkinSheet::Icons02, "Icon_general02", "Graphics/Icon_general02.png", QSize(1024, 512)},
        {SkinSheet::Icons, "IconGeneral", "Graphics/Icon_general.png", QSize(512, 1024)},
        {SkinSheet::HingePanel, "Icon_BI2", "Graphics/General/Icon_BI2.png", QSize(512, 512)},
        {SkinSheet::Unhide, "UI02", "Graphics/EditScreen/UI02.png", QSize(128, 256)},
        {SkinSheet::Divider, "DefaultDivider", "Graphics/EditScreen/DefaultDivider.png", QSize(128, 128)},
        {SkinSheet::RotationArrow, "Rotation_Arrow", "Graphics/EditScreen/Rotation_Arrow.png", QSize(128, 256)},
        {SkinSheet::RotationArrowSelected, "Rotation_Arrow_Selected",
         "Graphics/EditScreen/Rotation_Arrow_Selected.png", QSize(128, 256)},
        {SkinSheet::AlignFirst, "H-A_arrowCircle1", "Graphics/EditScreen/H-A_arrowCircle1.png", QSize(128, 128)},
        {SkinSheet::AlignSecond, "H-A_arrowCircle2", "Graphics/EditScreen/H-A_arrowCircle2.png", QSize(128, 128)},
        {SkinSheet::AlignFailed, "H-A_arrowCircle2B", "Graphics/EditScreen/H-A_arrowCircle2B.png",
         QSize(128, 128)},
    };
    return sheets;
}

// Searches the list from the front, which is cheap for so few entries, and returns a reference
// into the static list, so the caller need not keep a copy.
const SkinSheetInfo& SkinRegionTable::Sheet(SkinSheet sheet)
{
    for (const SkinSheetInfo& info : Sheets())
        if (info.sheet == sheet)
            return info;
    // Reached when a value has no entry in the list, as with SkinSheet::CameraControl. The result
    // is then the Controls entry, so a caller cannot tell from it that the search failed.
    return Sheets().front();
}

const std::vector<SkinRegion>& SkinRegionTable::Regions()
{
    // BuildRegions runs on the first call only; later calls share the same vector, and references
    // to its elements stay valid.
    static const std::vector<SkinRegion> regions = BuildRegions();
    return regions;
}
