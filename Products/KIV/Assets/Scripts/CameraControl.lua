-- The camera control: buttons over the building view that turn the camera about the model, zoom
-- and frame the model again, and the command "kiv.commands.showHideCameraControl" that shows and
-- hides them. A click turns or zooms one step; holding a button keeps turning or zooming.
KIV = KIV or {}
kiv = KIV
KIV.commands = KIV.commands or {}

-- A click's step: about twelve degrees, or a tenth of the way to the target. While a button is
-- held, after a short pause, a small step on every update.
local TURN = { click = 0.2, held = 0.015 }
local ZOOM = { click = 100, held = 4 }
local UPDATES_BEFORE_REPEAT = 25

-- Each button's step, a click's or a held button's.
local ACTIONS = {
    turnLeft = function(view, kind) view:RotateLeftRight(TURN[kind]) end,
    turnRight = function(view, kind) view:RotateLeftRight(-TURN[kind]) end,
    turnUp = function(view, kind) view:RotateUpDown(-TURN[kind]) end,
    turnDown = function(view, kind) view:RotateUpDown(TURN[kind]) end,
    zoomIn = function(view, kind) view:ZoomInOut(ZOOM[kind]) end,
    zoomOut = function(view, kind) view:ZoomInOut(-ZOOM[kind]) end,
}

-- Every mode's screen has a panel of its own; the command shows or hides them all.
local cameraControl = { panels = {}, held = nil, updates = 0 }

local function ShowCameraControl(shown)
    for _, panel in ipairs(cameraControl.panels) do
        panel:SetVisible(shown)
    end
    KIV.commands.showHideCameraControl:Toggle(shown)
end

local command = Command:New(true, true)
function command:Do()
    ShowCameraControl(not self:GetToggled())
end
command:Toggle(true)
KIV.commands.showHideCameraControl = command

local function WireButton(panel, name)
    local button = panel[name]
    local action = ACTIONS[name]
    function button:OnMousePressed()
        local view = KIV.sceneControl
        if view == nil then
            return
        end
        action(view, "click")
        cameraControl.held = action
        cameraControl.updates = 0
    end
    function button:OnMouseReleased()
        cameraControl.held = nil
    end
end

-- Makes the control over the building view, shown as the command says.
function KIVCreateCameraControl(parent)
    local panel = Layout:NewFromLayout(parent, nil, "KIVCameraControl")
    if panel == nil then
        return nil
    end
    table.insert(cameraControl.panels, panel)
    for name in pairs(ACTIONS) do
        WireButton(panel, name)
    end
    function panel.reset:OnMouseClicked()
        if KIV.sceneControl ~= nil then
            KIV.sceneControl:ResetCamera()
        end
    end
    -- ZoomInOut's step shrinks with the distance to the target: a held zoom slows down near it.
    function panel:OnUpdate()
        local held = cameraControl.held
        if held == nil or KIV.sceneControl == nil then
            return
        end
        cameraControl.updates = cameraControl.updates + 1
        if cameraControl.updates > UPDATES_BEFORE_REPEAT then
            held(KIV.sceneControl, "held")
        end
    end
    panel:ConnectUpdateObserver()
    panel:SetVisible(command:GetToggled())
    return panel
end
