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
    self:CreateCommands()
    self.window:Layout("KIVMenu")
    return true
end

-- A command the scripts make that runs the action.
local function ScriptCommand(action)
    local command = Command:New(true)
    function command:Do()
        action()
    end
    return command
end

-- The about box: the program's name and version in an alert. Help's entry and the application
-- menu's About both run it.
local function ShowAbout()
    local application = KIV.application
    if application ~= nil then
        local text = application:GetName() .. "\n" .. base.GetLocText("VERSION") .. " " .. base.GetApplicationVersion()
        application:ShowAlert(text, base.GetLocText("ABOUTMENUITEM"))
    end
end

-- The dialog the application menu's Preferences opens.
local function ShowPreferences()
    if KIV.application ~= nil then
        KIV.application:ShowPreferences()
    end
end

-- Frames the whole model in the building view.
local function ResetView()
    if KIV.sceneControl ~= nil then
        KIV.sceneControl:ResetCamera()
    end
end

-- The commands the menus offer that the scripts make themselves.
function KIV:CreateCommands()
    self.commands.about = self.commands.about or ScriptCommand(ShowAbout)
    self.commands.showPreferences = self.commands.showPreferences or ScriptCommand(ShowPreferences)
    self.commands.common.resetView = self.commands.common.resetView or ScriptCommand(ResetView)
end
