import QtQuick

// The file tray has no settings yet: its tab is never shown.
Item {}
