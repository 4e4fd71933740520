# The notch views' own shaders, compiled to .qsb and served from qrc:/Orvane/NotchViews/shaders/.
qt6_add_shaders(OrvaneCore "notchviews_shaders"
    PREFIX "/Orvane/NotchViews"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES
        "${CMAKE_CURRENT_LIST_DIR}/shaders/hovertone.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/picturepart.vert"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/picturepart.frag"
)
