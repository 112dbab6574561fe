-- Menus and toolbars offer only what the program has published: an entry whose command or tool
-- is missing from its table is left out rather than shown dead.

-- The value at a dotted path below the globals ("KIV.commands.editMode.save"), or nil.
function KIVLookup(path)
    local value = _G
    for name in string.gmatch(path, "[^%.]+") do
        if type(value) ~= "table" then
            return nil
        end
        value = value[name]
    end
    return value
end

function KIVHas(path)
    return KIVLookup(path) ~= nil
end

-- Whether any of the paths leads somewhere: a menu opens only when it would hold an entry.
function KIVHasAny(...)
    for _, path in ipairs({ ... }) do
        if KIVHas(path) then
            return true
        end
    end
    return false
end
