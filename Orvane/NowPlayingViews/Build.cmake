# The now-playing views' shaders, compiled to .qsb and served from qrc:/Orvane/NowPlayingViews/shaders/.
qt6_add_shaders(OrvaneCore "nowplayingviews_shaders"
    PREFIX "/Orvane/NowPlayingViews"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES
        "${CMAKE_CURRENT_LIST_DIR}/shaders/saturate.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/flipglow.frag"
        "${CMAKE_CURRENT_LIST_DIR}/shaders/artworkwindow.frag"
)
