-- The edit mode's script object. The mode fills "KIV.tools", "KIV.controls.editMode" and
-- "KIV.commands.editMode", binds this table to itself and calls Create; from then on it calls
-- ShowStartHelp, HideStartHelp and SetHalvardMode, and the palette's UpdateBrickPaletteControl.
-- Anything missing from those tables is left out of the screen, never an error.
editMode = editMode or {}

-- The tools of the toolbar, in the order they stand there.
local TOOLBAR_TOOLS = {
    "singleSelectionTool", "multipleSelectionTool", "connectedSelectionTool", "cloneTool", "deleteTool",
    "hingeTool", "hingeAlignTool", "stringPullTool", "clickPullTool", "materialTool", "paintBucketTool",
    "colorPickerTool",
    "decorationTool", "hideTool", "moveTool",
}

-- Tools that the Tools menu reaches through a command of this script when the mode published
-- none for them.
local MENU_TOOLS = { "colorPickerTool", "paintBucketTool", "decorationTool", "stringPullTool" }

local DOCUMENT_COMMANDS = { "new", "open", "save", "undo", "redo" }

-- Rows of the toolbar never run past this width; further buttons start a new row.
local TOOLBAR_MAX_WIDTH = 760

-- Room the window's own toolbar takes in the top right corner, and the gap between panels.
local CORNER_TOOLBAR_ROOM = 72
local PANEL_GAP = 12

-- The narrowest the toolbar gets: two buttons side by side.
local TOOLBAR_MIN_WIDTH = 2 * 36 + 16

local function EntriesOf(path)
    local entries = KIVLookup(path)
    if type(entries) == "table" then
        return entries
    end
    return {}
end

local ScreenParent = KIVScreenParent
local FitToLabel = KIVFitButtonToLabel

-- One button for each entry that exists, made from the layout named after it; buttons with a
-- name are sized to it.
local function MakeButtons(panel, names, table, layoutPrefix, labelled)
    local buttons = {}
    for _, name in ipairs(names) do
        if table[name] ~= nil then
            local button = Layout:NewFromLayout(panel, name, layoutPrefix .. name)
            if labelled then
                FitToLabel(button)
            end
            buttons[#buttons + 1] = button
        end
    end
    return buttons
end

-- The toolbox swatch shows the colour the paint bucket applies and opens its own colour grid;
-- it stands after the buttons of the paint tools.
local function WithSwatch(toolbar, buttons)
    local swatch = EntriesOf("KIV.tools").materialItemControl
    if swatch == nil then
        return buttons
    end
    swatch:SetParent(toolbar)
    swatch:SetVisible(true)
    local after = toolbar.colorPickerTool or toolbar.materialTool
    local items = {}
    for _, button in ipairs(buttons) do
        items[#items + 1] = button
        if button == after then
            items[#items + 1] = swatch
        end
    end
    if after == nil then
        items[#items + 1] = swatch
    end
    return items, swatch
end

-- The width of a panel holding all the items in one row (KIVArrangePanel's spacing and margins).
local function RowWidth(items)
    local width = 0
    for _, item in ipairs(items) do
        width = width + item:GetSize() + 4
    end
    return width - 4 + 8 + 8
end

function editMode:CreateToolbars(parent)
    self.screen = parent
    self.toolbar = Layout:NewFromLayout(parent, nil, "KIVEditModeToolbar")
    self.toolButtons = MakeButtons(self.toolbar, TOOLBAR_TOOLS, EntriesOf("KIV.tools"), "KIVToolButton_", false)
    self.toolItems, self.swatch = WithSwatch(self.toolbar, self.toolButtons)
    self.allToolItems = self.toolItems

    self.documentToolbar = Layout:NewFromLayout(parent, nil, "KIVDocumentToolbar")
    self.documentButtons =
        MakeButtons(self.documentToolbar, DOCUMENT_COMMANDS, EntriesOf("KIV.commands.editMode"), "KIVDocumentButton_", false)
    if self.groupPanel ~= nil then
        local button = Layout:NewFromLayout(self.documentToolbar, "groups", "KIVGroupsButton")
        FitToLabel(button)
        function button:OnMouseClicked()
            editMode.showGroupsCommand:Do()
        end
        self.documentButtons[#self.documentButtons + 1] = button
    end
    self:ArrangeToolbars()

    -- The document buttons keep to the right edge: they move whenever the width changes.
    function self.documentToolbar:OnRectangleChanged()
        editMode:ArrangeToolbars()
    end
end

-- The tools take one row when the width allows; otherwise their rows stay left of the document
-- buttons under the corner toolbar.
function editMode:ArrangeToolbars()
    -- Fitting the document panel moves it again; that change needs no second pass.
    if self.arrangingToolbars then
        return
    end
    self.arrangingToolbars = true
    KIVArrangePanel(self.documentToolbar, self.documentButtons, TOOLBAR_MAX_WIDTH)
    local width = self.screen:GetSize()
    local left = self.toolbar:GetPosition()
    local room = math.min(TOOLBAR_MAX_WIDTH, width - left - CORNER_TOOLBAR_ROOM)
    if RowWidth(self.toolItems) > room then
        local documentWidth = self.documentToolbar:GetSize()
        room = math.min(room, width - left - PANEL_GAP - documentWidth - PANEL_GAP)
    end
    KIVArrangePanel(self.toolbar, self.toolItems, math.max(room, TOOLBAR_MIN_WIDTH))
    if self.swatch ~= nil then
        -- Centred on the 32-pixel buttons of its row.
        local x, y = self.swatch:GetPosition()
        self.swatch:SetPosition(x, y + 4)
    end
    self.arrangingToolbars = false
    self:KeepFramingClearOfToolbars()
end

-- A reset of the view frames the model in the rows under the toolbars floating over its top.
function editMode:KeepFramingClearOfToolbars()
    local view = KIV.sceneControl
    if view == nil or view.SetFramingInsets == nil then
        return
    end
    local _, viewTop = view:GetWindowPosition()
    local covered = 0
    for _, bar in ipairs({ self.toolbar, self.documentToolbar }) do
        local _, top = view:GetWindowPosition(bar)
        local _, height = bar:GetSize()
        covered = math.max(covered, top + height - viewTop)
    end
    view:SetFramingInsets(covered, 0)
end

-- Scrolls the content of a scroller by one wheel step, inside its bounds.
local WHEEL_STEP = 40

local function ScrollOnWheel(container, delta)
    local content = container:GetContent()
    if content == nil then
        return
    end
    local _, containerHeight = container:GetSize()
    local _, contentHeight = container:GetContentExtent()
    local lowest = math.min(0, containerHeight - contentHeight)
    local x, y = content:GetPosition()
    local step = WHEEL_STEP
    if delta < 0 then
        step = -WHEEL_STEP
    end
    content:SetPosition(x, math.max(lowest, math.min(0, y + step)))
end

-- A control published by the mode, moved under the parent to fill it.
local function Adopt(control, parent)
    if control == nil then
        return
    end
    control:SetParent(parent)
    control:Layout("KIVFillParent")
    control:SetVisible(true)
end

-- A pop-up closes itself on any press outside it, the press on its own button included; what it
-- was at that press decides whether the click opens it or leaves it closed.
local function OpensPopUp(button, popUp)
    function button:OnMousePressed()
        self.closesPopUp = popUp ~= nil and popUp:GetVisible()
    end
    function button:OnMouseClicked()
        if self.closesPopUp then
            self.closesPopUp = false
            popUp:SetVisible(false)
            return
        end
        editMode:TogglePopUp(popUp, self)
    end
end

function editMode:CreatePalette(parent)
    local palette = Layout:NewFromLayout(parent, nil, "KIVEditModePalette")
    self.palette = palette
    local bricks = KIV.brickPaletteControl
    if bricks ~= nil then
        -- The grid takes the area's width and grows downwards as groups open.
        palette.bricksArea:SetContent(bricks)
        bricks:SetVisible(true)
        local width = palette.bricksArea:GetSize()
        bricks:SetSize(width, 0)
        function bricks:OnRectangleChanged()
            editMode:ShowPaletteScroll()
        end
    end
    function palette.bricksArea:OnContentMouseWheel(_, delta)
        ScrollOnWheel(self, delta)
        editMode:ShowPaletteScroll()
    end
    function palette.bricksArea:OnRectangleChanged()
        editMode:ShowPaletteScroll()
    end

    local controls = EntriesOf("KIV.controls.editMode")
    local filters = controls.filterControlBox
    if filters ~= nil then
        filters:SetVisible(false)
        Layout:NewFromLayout(filters, "removeFilterButton", "KIVRemoveBoxFilterButton")
        function filters.removeFilterButton:OnMouseClicked()
            if KIV.brickPaletteControl ~= nil then
                KIV.brickPaletteControl:ClearFilter()
            end
            filters:SetVisible(false)
        end
    end
    local bar = palette.filterBar
    OpensPopUp(bar.bagsButton, filters)
    local colours = controls.materialGridControl
    if colours ~= nil then
        colours:SetVisible(false)
    end
    OpensPopUp(bar.colorsButton, colours)
    local allColours = KIVLookup("KIV.commands.editMode.removeMaterialFilterCommand")
    bar.allColorsButton:SetVisible(allColours ~= nil)
    function bar.allColorsButton:OnMouseClicked()
        if allColours ~= nil then
            allColours:Do()
        end
    end
    function bar.searchField:OnTextChanged()
        if KIV.brickPaletteControl ~= nil then
            KIV.brickPaletteControl:SetBrickFilterDescription(self:GetText())
        end
    end

    -- The mode calls this whenever the palette's bricks were rebuilt.
    function palette:UpdateBrickPaletteControl()
        local bricks = KIV.brickPaletteControl
        local bags = 0
        if bricks ~= nil then
            bags = bricks:GetNumberOfBags()
        end
        self.emptyNote:SetVisible(bags == 0)
        editMode:ShowPaletteScroll()
    end
end

-- Keeps the bricks inside their area and the thumb beside them where they stand; the thumb
-- shows only while the bricks run past the area.
function editMode:ShowPaletteScroll()
    local area = self.palette ~= nil and self.palette.bricksArea or nil
    local content = area ~= nil and area:GetContent() or nil
    if content == nil then
        return
    end
    local thumb = self.palette.scrollThumb
    local _, areaHeight = area:GetSize()
    local _, contentHeight = area:GetContentExtent()
    local x, y = content:GetPosition()
    local lowest = math.min(0, areaHeight - contentHeight)
    local clamped = math.max(lowest, math.min(0, y))
    if clamped ~= y then
        content:SetPosition(x, clamped)
    end
    if contentHeight <= areaHeight or areaHeight <= 0 then
        thumb:SetVisible(false)
        return
    end
    local areaX, areaY = area:GetPosition()
    local areaWidth = area:GetSize()
    local thumbWidth = thumb:GetSize()
    local height = math.max(24, areaHeight * areaHeight / contentHeight)
    local travel = areaHeight - height
    thumb:SetSize(thumbWidth, height)
    thumb:SetPosition(areaX + areaWidth + 4, areaY - clamped / (contentHeight - areaHeight) * travel)
    thumb:SetVisible(true)
end

-- Pulls a pop-up of the window's background back inside it, its top left corner first.
local function KeepInsideWindow(popUp)
    local width, height = KIV.controlManager:GetBackground():GetSize()
    local x, y = popUp:GetPosition()
    local popUpWidth, popUpHeight = popUp:GetSize()
    x = math.max(0, math.min(x, width - popUpWidth))
    y = math.max(0, math.min(y, height - popUpHeight))
    popUp:SetPosition(x, y)
end

-- Room for the tab at the palette's edge that slides it away.
local PALETTE_TAB_ROOM = 16

-- Opens the pop-up beside the palette at the height of the button, or closes it again.
function editMode:TogglePopUp(popUp, button)
    if popUp == nil then
        return
    end
    if popUp:GetVisible() then
        popUp:SetVisible(false)
        return
    end
    local paletteX, paletteY = self.palette:GetPosition()
    local paletteWidth = self.palette:GetSize()
    local _, buttonY = button:GetPosition()
    popUp:SetPosition(paletteX + paletteWidth + PALETTE_TAB_ROOM, paletteY + buttonY)
    KeepInsideWindow(popUp)
    popUp:SetVisible(true)
end

-- Hands the angle panel's buttons and fields to the hinge tool and shows the panel while the
-- hinge tool is current.
function editMode:CreateHingePanel(parent)
    local hinge = KIVLookup("KIV.tools.hingeTool")
    if hinge == nil or hinge.SetMinusButton == nil then
        return
    end
    local panel = Layout:NewFromLayout(parent, nil, "KIVHingeAnglePanel")
    self.hingePanel = panel
    local setters = { "", "2", "3" }
    for row, suffix in ipairs(setters) do
        hinge["SetMinusButton" .. suffix](hinge, panel["minus" .. row])
        hinge["SetPlusButton" .. suffix](hinge, panel["plus" .. row])
        hinge["SetTextInputControl" .. suffix](hinge, panel["input" .. row])
    end
    local button = self.toolbar.hingeTool
    if button ~= nil then
        function button:OnToolChanged(_, newTool)
            panel:SetVisible(newTool == hinge)
        end
    end
end

-- The groups of the model as a tree of pictures in a panel of their own, shown and hidden by a
-- command of this script that the groups button and the Tools menu run.
function editMode:CreateGroupTreePanel(parent)
    local tree = EntriesOf("KIV.controls.editMode").groupTreeViewControl
    if tree == nil then
        return
    end
    local room = Layout:NewFromLayout(parent, nil, "KIVGroupTreeRoom")
    local panel = Layout:NewFromLayout(room, nil, "KIVGroupTreePanel")
    self.groupPanel = panel
    panel.treeArea:SetContent(tree)
    tree:SetVisible(true)
    -- The panel keeps only what its tree fills of the room, so the view below it takes the
    -- clicks on the bricks there.
    function room:OnRectangleChanged()
        editMode:FitGroupPanel(room, tree)
    end
    function tree:OnRectangleChanged()
        editMode:FitGroupPanel(room, tree)
    end
    self:FitGroupPanel(room, tree)
    function panel.treeArea:OnContentMouseWheel(_, delta)
        ScrollOnWheel(self, delta)
    end
    function panel.closeButton:OnMouseClicked()
        editMode:ShowGroupPanel(false)
    end
    local command = Command:New(true, true)
    function command:Do()
        editMode:ShowGroupPanel(not panel:GetVisible())
    end
    self.showGroupsCommand = command
end

-- What the groups panel shows above its tree and below it.
local GROUP_TREE_TOP = 84
local GROUP_TREE_FOOT = 14

function editMode:FitGroupPanel(room, tree)
    local panel = self.groupPanel
    if panel == nil then
        return
    end
    local width, height = panel:GetSize()
    local _, treeHeight = tree:GetSize()
    local _, roomHeight = room:GetSize()
    local fitted = math.min(roomHeight, GROUP_TREE_TOP + treeHeight + GROUP_TREE_FOOT)
    fitted = math.max(GROUP_TREE_TOP + GROUP_TREE_FOOT, fitted)
    if fitted ~= height then
        panel:SetSize(width, fitted)
    end
end

-- The start help stands where the panel opens; asking for the groups means building has begun.
function editMode:ShowGroupPanel(shown)
    if self.groupPanel == nil then
        return
    end
    if shown then
        self:HideStartHelp()
    end
    self.groupPanel:SetVisible(shown)
    self.showGroupsCommand:Toggle(shown)
end

-- Commands that make a tool current, for the tools the mode gave none; a tool with a published
-- command keeps it.
function editMode:CreateToolCommands()
    self.toolCommands = {}
    local tools = EntriesOf("KIV.tools")
    local commands = EntriesOf("KIV.commands.editMode")
    for _, name in ipairs(MENU_TOOLS) do
        local tool = tools[name]
        if commands[name] ~= nil then
            self.toolCommands[name] = commands[name]
        elseif tool ~= nil and KIV.sceneManager ~= nil then
            local command = Command:New(true)
            function command:Do()
                KIV.sceneManager:SetCurrentTool(tool)
            end
            self.toolCommands[name] = command
        end
    end
end

function editMode:CreateInfoBox()
    local controls = EntriesOf("KIV.controls.editMode")
    local container = controls.infoControlContainer
    if container == nil then
        return
    end
    container:Layout("KIVInfoBoxPlacement")
    Adopt(controls.infoControl, container)
    if controls.infoControl ~= nil then
        controls.infoControl:Layout("KIVInfoBoxText")
    end
end

function editMode:CreateStartHelp(parent)
    local help = Layout:NewFromLayout(parent, nil, "KIVStartHelp")
    self.startHelp = help
    local controls = EntriesOf("KIV.controls.editMode")
    local recent = controls.recentModelsControl
    Adopt(recent, help.recentArea)
    if recent ~= nil then
        recent:Layout("KIVRecentModelsGrid")
    end
    local area = help.templates.templateArea
    local templates = controls.templatePaletteControl
    if templates ~= nil then
        area:SetContent(templates)
        -- The grid takes the area's width and grows downwards as templates come.
        local width = area:GetSize()
        templates:SetSize(width, 0)
    end
    function area:OnContentMouseWheel(_, delta)
        ScrollOnWheel(self, delta)
    end
    function help.closeButton:OnMouseClicked()
        editMode:HideStartHelp()
    end
    self:HideStartHelpWhenBuildingStarts()
end

-- Bricks taken from the palette or the templates, or pasted, are carried by the click-and-stick
-- tool: building has begun, and the help would stand over where they go.
function editMode:HideStartHelpWhenBuildingStarts()
    local carrying = EntriesOf("KIV.tools").clickStickTool
    if carrying == nil or KIV.sceneManager == nil or SceneManagerObserver == nil then
        return
    end
    local relay = SceneManagerObserver:New()
    function relay:OnToolChanged(_, newTool)
        if newTool == carrying then
            editMode:HideStartHelp()
        end
    end
    relay:Connect()
    self.buildingWatch = relay
end

-- An empty list gives way to a line that says so; answers whether the list shows anything.
local function NoteWhenEmpty(list, note)
    local count = 0
    if list ~= nil then
        count = list:GetNumberOfControls()
    end
    note:SetVisible(count == 0)
    return count > 0
end

-- The start help's heights: the templates' place under each look of the recent models, the
-- templates' own height with and without pictures, and the room for the button below.
local START_HELP_TEMPLATES_TOP = {row = 258, note = 164}
local START_HELP_TEMPLATES_HEIGHT = {row = 152, note = 42}
local START_HELP_FOOT = 60

-- Builds the edit screen and answers whether it could.
function editMode:Create()
    local parent = ScreenParent(self)
    self:CreatePalette(parent)
    self:CreateGroupTreePanel(parent)
    self:CreateToolbars(parent)
    self:CreateHingePanel(parent)
    self:CreateInfoBox()
    self:CreateStartHelp(parent)
    self:CreateToolCommands()
    self:InstallMenu()
    if KIVCreateCameraControl ~= nil then
        self.cameraControl = KIVCreateCameraControl(parent)
    end
    return true
end

-- A bound mode keeps the menu and shows it while it is current; before that the window shows it.
function editMode:InstallMenu()
    if self.IsCurrent ~= nil then
        self:Layout("KIVMenu")
    else
        KIV.window:Layout("KIVMenu")
    end
end

function editMode:ShowStartHelp()
    local help = self.startHelp
    if help == nil then
        return
    end
    local controls = EntriesOf("KIV.controls.editMode")
    local recentLook = "note"
    if NoteWhenEmpty(controls.recentModelsControl, help.recentNote) then
        recentLook = "row"
    end
    local templatesLook = "note"
    if NoteWhenEmpty(controls.templatePaletteControl, help.templates.templateNote) then
        templatesLook = "row"
    end
    -- Empty lists leave no gaps.
    help.recentArea:SetVisible(recentLook == "row")
    if recentLook == "row" then
        help.templates:Layout("KIVStartHelpTemplatesUnderRecent")
    else
        help.templates:Layout("KIVStartHelpTemplatesUnderNote")
    end
    local width = help:GetSize()
    help:SetSize(width, START_HELP_TEMPLATES_TOP[recentLook] + START_HELP_TEMPLATES_HEIGHT[templatesLook] +
        START_HELP_FOOT)
    help:SetVisible(true)
end

function editMode:HideStartHelp()
    if self.startHelp ~= nil then
        self.startHelp:SetVisible(false)
    end
end

-- In the extended brand the material button paints whole surfaces: it stands for the paint
-- bucket, which its command then makes current, and the bucket's own button steps aside.
function editMode:SetHalvardMode(on)
    self.halvardMode = on and true or false
    local button = self.toolbar ~= nil and self.toolbar.materialTool or nil
    if button == nil then
        return
    end
    local standsForBucket = self.halvardMode and KIVHas("KIV.tools.paintBucketTool")
    if standsForBucket then
        button:Layout("KIVToolButton_paintBucketTool")
    else
        button:Layout("KIVToolButton_materialTool")
    end
    local bucket = self.toolbar.paintBucketTool
    if bucket ~= nil then
        bucket:SetVisible(not standsForBucket)
        self.toolItems = {}
        for _, item in ipairs(self.allToolItems) do
            if item ~= bucket or not standsForBucket then
                self.toolItems[#self.toolItems + 1] = item
            end
        end
        self:ArrangeToolbars()
    end
end

-- The choosers ask for this to wrap their previews: the container becomes the previews' parent.
function editMode:InjectScrollbarInPopup(chooser, matrix)
    local container = Layout:NewFromLayout(chooser, nil, "KIVPopupScroller")
    container:SetContent(matrix)
    function container:OnContentMouseWheel(_, delta)
        ScrollOnWheel(self, delta)
    end
    return container
end
