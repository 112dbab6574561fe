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
    KIVArrangePanel(toolbar, buttons)
    self.window:Layout("KIVMenu")
    return true
end
