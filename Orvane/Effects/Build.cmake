# The effects' own shaders, compiled to .qsb and served from qrc:/Orvane/Effects/shaders/.
qt6_add_shaders(OrvaneCore "effects_shaders"
    PREFIX "/Orvane/Effects"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES
        "${CMAKE_CURRENT_LIST_DIR}/shaders/variableblur.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/glass.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/outlineshadow.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/itemshadow.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/shapemask.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/layerblur.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/layerpyramid.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/alphamask.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/coloroverlay.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/radialshade.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/coloradjust.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/sheen.frag"
)
# The blend-mode texture's vertex and fragment stages.
qt6_add_shaders(OrvaneCore "effects_blendmode_shaders"
    PREFIX "/Orvane/Effects"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES
        "${CMAKE_CURRENT_LIST_DIR}/shaders/blendmodetexture.vert"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/blendmodetexture.frag"
)
