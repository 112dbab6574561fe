-- Every script error of the interface is reported here once: to the trace log, and in
-- developer mode to the script console as well, which then shows itself.

local function DescribeError(message, source, line)
    return "<Lua error> source: '" .. tostring(source) .. "', line: " .. tostring(line) ..
        ", caused: " .. tostring(message)
end

local function IsDeveloperMode()
    return KIV ~= nil and KIV.GetDeveloperMode ~= nil and KIV.GetDeveloperMode()
end

function _ERRORREPORTER(message, source, line)
    local text = DescribeError(message, source, line)
    ReleaseTrace(text)
    if IsDeveloperMode() and console ~= nil and console.Print ~= nil then
        console:Print(text)
        console:SetVisible(true)
    end
end
