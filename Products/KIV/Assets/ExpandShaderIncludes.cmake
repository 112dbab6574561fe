# Copies one GLSL source to the asset folder, replacing each line
#   // include <name>.glsl
# with the text of Shaders/Include/<name>.glsl, so every brick shader shares one light.
# Arguments: INPUT, OUTPUT, INCLUDE_DIR.
file(READ ${INPUT} text)
string(REGEX MATCHALL "// include [A-Za-z0-9_]+\\.glsl" directives "${text}")
foreach(directive ${directives})
    string(REPLACE "// include " "" name "${directive}")
    file(READ ${INCLUDE_DIR}/${name} included)
    string(REPLACE "${directive}\n" "${included}" text "${text}")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
