-- Floating panels of buttons: the panel's picture has a soft shadow along its right and bottom
-- edges (the visible panel starts 3 pixels in from the left and 2 from the top and ends 3 from
-- the right and 5 from the bottom), so the buttons sit 5 pixels inside it on every side.
local PANEL_LEFT = 8
local PANEL_TOP = 7
local PANEL_RIGHT = 8
local PANEL_BOTTOM = 10
local BUTTON_SPACING = 4

-- Lays the buttons out in rows no wider than maxWidth (one row without it) and fits the panel
-- round them; a panel without buttons hides.
function KIVArrangePanel(panel, buttons, maxWidth)
    local x, y = PANEL_LEFT, PANEL_TOP
    local widest, rowHeight = 0, 0
    for _, button in ipairs(buttons) do
        local width, height = button:GetSize()
        if maxWidth ~= nil and x > PANEL_LEFT and x + width > maxWidth - PANEL_RIGHT then
            x = PANEL_LEFT
            y = y + rowHeight + BUTTON_SPACING
            rowHeight = 0
        end
        button:SetPosition(x, y)
        x = x + width + BUTTON_SPACING
        widest = math.max(widest, x - BUTTON_SPACING)
        rowHeight = math.max(rowHeight, height)
    end
    panel:SetSize(widest + PANEL_RIGHT, y + rowHeight + PANEL_BOTTOM)
    panel:SetVisible(#buttons > 0)
end

-- Extra room on both sides of a button's name.
local BUTTON_PADDING = 16

-- A button sized to its label, with room on both sides.
function KIVFitButtonToLabel(button)
    local _, height = button:GetSize()
    button:ResizeToFitText()
    local width = button:GetSize()
    button:SetSize(width + BUTTON_PADDING, height)
end

-- A mode's client area once the mode has bound its table, the window's background before.
function KIVScreenParent(mode)
    if mode.GetClientControl ~= nil then
        local client = mode:GetClientControl()
        if client ~= nil then
            return client
        end
    end
    return KIV.controlManager:GetBackground()
end
