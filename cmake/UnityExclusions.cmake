# Sources compiled on their own in a unity build: each defines a file-local name that a
# neighbour in its folder defines too, or that a neighbour's `using namespace` makes
# ambiguous, so together they would not compile, or a call could pick the neighbour's
# overload. A file that meets such a clash when it is added goes here (or renames).
set(ORVANE_UNITY_EXCLUDED
    Orvane/Status/ConnectivityManagerRoutes.cpp
    Orvane/NowPlaying/PlayersSimulator.cpp
    Orvane/NowPlaying/MediaManagerNotifications.cpp
    Orvane/NowPlaying/MediaManagerReadCycles.cpp
    Orvane/NowPlaying/MediaManagerScripting.cpp
    Orvane/NotchViews/NotificationContentRules.cpp
    Orvane/NotchViews/CalendarBadgeGlyph.cpp
    Orvane/Hardware/BrightnessManager.cpp
    Platform/SoundOutput/QtSoundOutput.cpp
    tests/Orvane/Calendar/CalendarViewRulesTest.cpp
    tests/Orvane/NotchViews/NotchLiveActivitiesModelTest.cpp
    tests/Orvane/NotchViews/NotchSkipChevronMetricsTest.cpp
    tests/Orvane/NotchViews/NotchViewModelTest.cpp
    tests/Orvane/NotchViews/NotificationContentModelTest.cpp
    tests/Orvane/NowPlayingViews/MediaProgressTest.cpp
    tests/Orvane/Settings/DisplayMenuOptionTest.cpp
    tests/Orvane/Status/FocusManagerTest.cpp
    tests/Orvane/Status/WeatherManagerTest.cpp
    tests/OrvaneHelper/MediaRemoteHelperTest.cpp
)
