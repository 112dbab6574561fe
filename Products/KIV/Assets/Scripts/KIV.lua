-- The interface's own table. The start-up makes "KIV" with the shared objects and commands;
-- "kiv" is the same table under the name the start-up calls Create on.
KIV = KIV or {}
kiv = KIV
KIV.controls = KIV.controls or {}
KIV.controls.common = KIV.controls.common or {}
KIV.controls.editMode = KIV.controls.editMode or {}
KIV.commands = KIV.commands or {}
KIV.commands.common = KIV.commands.common or {}
KIV.commands.editMode = KIV.commands.editMode or {}
KIV.tools = KIV.tools or {}

-- The panel's picture has a soft shadow along its right and bottom edges: the visible panel
-- starts 3 pixels in from the left and 2 from the top and ends 3 from the right and 5 from
-- the bottom, so the buttons sit 5 pixels inside it on every side.
local TOOLBAR_LEFT = 8
local TOOLBAR_TOP = 7
local TOOLBAR_RIGHT = 8
local TOOLBAR_BOTTOM = 10
local TOOL_SIZE = 28
local TOOL_SPACING = 4

local function ArrangeToolbar(toolbar, buttons)
    local x = TOOLBAR_LEFT
    for _, button in ipairs(buttons) do
        button:SetPosition(x, TOOLBAR_TOP)
        x = x + TOOL_SIZE + TOOL_SPACING
    end
    toolbar:SetSize(x - TOOL_SPACING + TOOLBAR_RIGHT, TOOLBAR_TOP + TOOL_SIZE + TOOLBAR_BOTTOM)
end

local function IsDeveloperMode(kivTable)
    return kivTable.GetDeveloperMode ~= nil and kivTable.GetDeveloperMode()
end

-- Builds the main window's interface over the building view and answers whether it could.
function KIV:Create()
    local background = self.controlManager:GetBackground()
    local toolbar = Layout:NewFromLayout(background, "toolbar", "KIVToolbar")
    if toolbar == nil then
        return false
    end
    self.controls.common.toolbar = toolbar

    local buttons = { toolbar.quitButton }
    if IsDeveloperMode(self) then
        toolbar.consoleButton:SetVisible(true)
        buttons = { toolbar.consoleButton, toolbar.quitButton }
    end
    ArrangeToolbar(toolbar, buttons)
    self.window:Layout("KIVMenu")
    return true
end
