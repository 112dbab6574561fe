-- The building guide's script object. The mode fills "KIV.commands.bgAutomaticMode" and puts its
-- step slider in "KIV.controls.bgAutomaticMode", makes "BrickMode" this table's base, binds it to
-- itself and calls Create; while a sub-assembly is built it calls ShowPreview, and HidePreview
-- when the guide is back on the model. Anything missing from the tables is left out of the
-- screen, never an error.
bgAutomaticMode = bgAutomaticMode or {}
KIV.controls.bgAutomaticMode = KIV.controls.bgAutomaticMode or {}
KIV.commands.bgAutomaticMode = KIV.commands.bgAutomaticMode or {}

-- The row at the foot of the view, in its order; the slider stands between going back and going
-- on.
local NAVIGATION_BEFORE_SLIDER = { "prevStep", "prevPart" }
local NAVIGATION_AFTER_SLIDER = { "nextPart", "nextStep", "replayPart" }

-- The row right of the picture frame: the way back first.
local ACTIONS = {
    { table = "KIV.commands.common", name = "editMode" },
    { table = "KIV.commands.bgAutomaticMode", name = "html" },
    { table = "KIV.commands.bgAutomaticMode", name = "screenShot" },
}

local SLIDER_GAP = 8

local function GuideCommands()
    local commands = KIVLookup("KIV.commands.bgAutomaticMode")
    if type(commands) == "table" then
        return commands
    end
    return {}
end

local function AddButtons(panel, names, commands, buttons)
    for _, name in ipairs(names) do
        if commands[name] ~= nil then
            local button = Layout:NewFromLayout(panel, name, "KIVGuideButton_" .. name)
            KIVFitButtonToLabel(button)
            buttons[#buttons + 1] = button
        end
    end
end

-- Centres every item of the row on the tallest one.
local function CentreRow(items)
    local tallest = 0
    for _, item in ipairs(items) do
        local _, height = item:GetSize()
        tallest = math.max(tallest, height)
    end
    for _, item in ipairs(items) do
        local x, y = item:GetPosition()
        local _, height = item:GetSize()
        item:SetPosition(x, y + math.floor((tallest - height) / 2))
    end
end

-- A little more air on both sides of the track than between two buttons: the items from the
-- slider on move right, and the panel grows by the room made.
local function LeaveRoomAround(panel, items, slider)
    local shift = 0
    for _, item in ipairs(items) do
        if item == slider then
            shift = SLIDER_GAP
        end
        local x, y = item:GetPosition()
        item:SetPosition(x + shift, y)
        if item == slider then
            shift = 2 * SLIDER_GAP
        end
    end
    local width, height = panel:GetSize()
    panel:SetSize(width + 2 * SLIDER_GAP, height)
end

-- The slider the mode made has no place of its own until this row takes it in.
local function TakeSlider(panel)
    local slider = KIVLookup("KIV.controls.bgAutomaticMode.slider")
    if slider == nil or slider.SetParent == nil then
        return nil
    end
    slider:SetParent(panel)
    return slider
end

function bgAutomaticMode:CreateNavigation(parent)
    local commands = GuideCommands()
    self.navigation = Layout:NewFromLayout(parent, nil, "KIVGuideNavigationPanel")
    self.navigationItems = {}
    AddButtons(self.navigation, NAVIGATION_BEFORE_SLIDER, commands, self.navigationItems)
    self.slider = TakeSlider(self.navigation)
    if self.slider ~= nil then
        self.navigationItems[#self.navigationItems + 1] = self.slider
    end
    AddButtons(self.navigation, NAVIGATION_AFTER_SLIDER, commands, self.navigationItems)
    KIVArrangePanel(self.navigation, self.navigationItems)
    CentreRow(self.navigationItems)
    if self.slider ~= nil then
        LeaveRoomAround(self.navigation, self.navigationItems, self.slider)
    end
end

function bgAutomaticMode:CreateActions(parent)
    self.actions = Layout:NewFromLayout(parent, nil, "KIVGuideActionPanel")
    self.actionButtons = {}
    for _, entry in ipairs(ACTIONS) do
        local commands = KIVLookup(entry.table)
        if type(commands) == "table" and commands[entry.name] ~= nil then
            local button = Layout:NewFromLayout(self.actions, entry.name, "KIVGuideButton_" .. entry.name)
            KIVFitButtonToLabel(button)
            self.actionButtons[#self.actionButtons + 1] = button
        end
    end
    KIVArrangePanel(self.actions, self.actionButtons)
end

-- A bound mode keeps its own menu and shows it while it is current.
function bgAutomaticMode:InstallMenu()
    if self.IsCurrent ~= nil then
        self:Layout("KIVBGAutomaticModeMenu")
    end
end

-- Builds the guide's screen and answers whether it could.
function bgAutomaticMode:Create()
    local parent = KIVScreenParent(self)
    self.screen = parent
    self:CreateNavigation(parent)
    self:CreateActions(parent)
    self:InstallMenu()
    return true
end

-- The titles over the preview's frame, made the first time the preview shows.
function bgAutomaticMode:PreviewTitles()
    if self.previewTitles == nil then
        local parent = self.screen or KIVScreenParent(self)
        self.previewTitles = {
            Layout:NewFromLayout(parent, "previewTitle", "KIVGuidePreviewTitle"),
            Layout:NewFromLayout(parent, "previewHint", "KIVGuidePreviewHint"),
        }
    end
    return self.previewTitles
end

-- A sub-assembly is being built: its picture and the model's show under the part pictures.
function bgAutomaticMode:ShowPreview()
    for _, title in ipairs(self:PreviewTitles()) do
        title:SetVisible(true)
    end
end

function bgAutomaticMode:HidePreview()
    if self.previewTitles == nil then
        return
    end
    for _, title in ipairs(self.previewTitles) do
        title:SetVisible(false)
    end
end
