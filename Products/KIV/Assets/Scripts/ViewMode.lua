-- The view mode's script object. The mode fills "KIV.commands.viewMode" (the change of
-- background and the deconstruction always, play ball only while the library holds the ball),
-- makes "BrickMode" this table's base, binds it to itself and calls Create. Anything missing
-- from the tables is left out of the screen, never an error.
viewMode = viewMode or {}

-- The buttons of the toolbar, in their order: the way back first, then the show.
local TOOLBAR_COMMANDS = {
    { table = "KIV.commands.common", name = "editMode" },
    { table = "KIV.commands.viewMode", name = "changeBackground" },
    { table = "KIV.commands.viewMode", name = "deconstruction" },
    { table = "KIV.commands.viewMode", name = "playBall" },
}

function viewMode:CreateToolbar(parent)
    self.toolbar = Layout:NewFromLayout(parent, nil, "KIVViewModeToolbar")
    self.buttons = {}
    for _, entry in ipairs(TOOLBAR_COMMANDS) do
        local commands = KIVLookup(entry.table)
        if type(commands) == "table" and commands[entry.name] ~= nil then
            local button = Layout:NewFromLayout(self.toolbar, entry.name, "KIVViewModeButton_" .. entry.name)
            KIVFitButtonToLabel(button)
            self.buttons[#self.buttons + 1] = button
        end
    end
    KIVArrangePanel(self.toolbar, self.buttons)
end

-- A bound mode keeps the menu and shows it while it is current.
function viewMode:InstallMenu()
    if self.IsCurrent ~= nil then
        self:Layout("KIVMenu")
    end
end

-- Builds the view mode's screen and answers whether it could.
function viewMode:Create()
    local parent = KIVScreenParent(self)
    self:CreateToolbar(parent)
    self:InstallMenu()
    if KIVCreateCameraControl ~= nil then
        self.cameraControl = KIVCreateCameraControl(parent)
    end
    return true
end
