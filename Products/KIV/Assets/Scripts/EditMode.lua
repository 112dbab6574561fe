-- The edit mode's script object. The mode fills "KIV.tools", "KIV.controls.editMode" and
-- "KIV.commands.editMode", binds this table to itself and calls Create; from then on it calls
-- ShowStartHelp, HideStartHelp and SetHalvardMode, and the palette's UpdateBrickPaletteControl.
-- Anything missing from those tables is left out of the screen, never an error.
editMode = editMode or {}

-- The tools of the toolbar, in the order they stand there.
local TOOLBAR_TOOLS = {
    "singleSelectionTool", "multipleSelectionTool", "connectedSelectionTool", "cloneTool", "deleteTool",
    "hingeTool", "hingeAlignTool", "stringPullTool", "clickPullTool", "materialTool", "decorationTool",
    "hideTool", "moveTool",
}

local DOCUMENT_COMMANDS = { "new", "open", "save", "undo", "redo" }

-- Extra room on both sides of a button's name.
local BUTTON_PADDING = 16

-- Rows of the toolbar never run past this width; further buttons start a new row.
local TOOLBAR_MAX_WIDTH = 760

local function EntriesOf(path)
    local entries = KIVLookup(path)
    if type(entries) == "table" then
        return entries
    end
    return {}
end

-- The mode's client area once the mode has bound this table, the window's background before.
local function ScreenParent(mode)
    if mode.GetClientControl ~= nil then
        local client = mode:GetClientControl()
        if client ~= nil then
            return client
        end
    end
    return KIV.controlManager:GetBackground()
end

-- A button sized to its label, with room on both sides.
local function FitToLabel(button)
    local _, height = button:GetSize()
    button:ResizeToFitText()
    local width = button:GetSize()
    button:SetSize(width + BUTTON_PADDING, height)
end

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

function editMode:CreateToolbars(parent)
    self.toolbar = Layout:NewFromLayout(parent, nil, "KIVEditModeToolbar")
    self.toolButtons = MakeButtons(self.toolbar, TOOLBAR_TOOLS, EntriesOf("KIV.tools"), "KIVToolButton_", false)
    KIVArrangePanel(self.toolbar, self.toolButtons, TOOLBAR_MAX_WIDTH)

    self.documentToolbar = Layout:NewFromLayout(parent, nil, "KIVDocumentToolbar")
    self.documentButtons =
        MakeButtons(self.documentToolbar, DOCUMENT_COMMANDS, EntriesOf("KIV.commands.editMode"), "KIVDocumentButton_", false)
    KIVArrangePanel(self.documentToolbar, self.documentButtons, TOOLBAR_MAX_WIDTH)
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

function editMode:CreatePalette(parent)
    local palette = Layout:NewFromLayout(parent, nil, "KIVEditModePalette")
    self.palette = palette
    Adopt(KIV.brickPaletteControl, palette.bricksArea)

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
    function bar.bagsButton:OnMouseClicked()
        editMode:TogglePopUp(filters, bar.bagsButton)
    end
    local colours = controls.materialGridControl
    if colours ~= nil then
        colours:SetVisible(false)
    end
    function bar.colorsButton:OnMouseClicked()
        editMode:TogglePopUp(colours, bar.colorsButton)
    end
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
    end
end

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
    popUp:SetPosition(paletteX + paletteWidth, paletteY + buttonY)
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
    Adopt(controls.recentModelsControl, help.recentArea)
    Adopt(controls.templatePaletteControl, help.templateArea)
    function help.closeButton:OnMouseClicked()
        editMode:HideStartHelp()
    end
end

-- Builds the edit screen and answers whether it could.
function editMode:Create()
    local parent = ScreenParent(self)
    self:CreatePalette(parent)
    self:CreateToolbars(parent)
    self:CreateHingePanel(parent)
    self:CreateInfoBox()
    self:CreateStartHelp(parent)
    self:InstallMenu()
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
    if self.startHelp ~= nil then
        self.startHelp:SetVisible(true)
    end
end

function editMode:HideStartHelp()
    if self.startHelp ~= nil then
        self.startHelp:SetVisible(false)
    end
end

-- In the extended brand the material button paints whole surfaces: it stands for the paint
-- bucket, which its command then makes current.
function editMode:SetHalvardMode(on)
    self.halvardMode = on and true or false
    local button = self.toolbar ~= nil and self.toolbar.materialTool or nil
    if button == nil then
        return
    end
    if self.halvardMode and KIVHas("KIV.tools.paintBucketTool") then
        button:Layout("KIVToolButton_paintBucketTool")
    else
        button:Layout("KIVToolButton_materialTool")
    end
end

-- Scrolls the content of a pop-up's scroller by one wheel step, inside its bounds.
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

-- The choosers ask for this to wrap their previews: the container becomes the previews' parent.
function editMode:InjectScrollbarInPopup(chooser, matrix)
    local container = Layout:NewFromLayout(chooser, nil, "KIVPopupScroller")
    container:SetContent(matrix)
    function container:OnContentMouseWheel(_, delta)
        ScrollOnWheel(self, delta)
    end
    return container
end
