import QtQuick

// Empty until its pane is built.
Item {}
