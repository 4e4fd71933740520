import QtQuick
import QtTest
import Orvane

// The system panes: which rows show under which conditions, the permission
// gates, and the HUD panes' preview loop.
Item {
    id: top
    width: 400
    height: 900

    TestCase {
        id: test
        name: "SettingsPanes"
        when: windowShown

        Component {
            id: general
            GeneralSettingsView {
            }
        }
        Component {
            id: battery
            BatterySettingsView {
            }
        }
        Component {
            id: connectivity
            ConnectivitySettingsView {
            }
        }
        Component {
            id: display
            DisplaySettingsView {
            }
        }
        Component {
            id: sound
            SoundSettingsView {
            }
        }

        function rows(item) {
            let found = [];
            const walk = it => {
                if (!it.visible)
                    return;
                if (it.settingsRowKind !== undefined) {
                    found.push(it);
                    return;
                }
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i]);
            };
            walk(item);
            return found;
        }
        function keys(item) {
            return rows(item).map(r => r.key);
        }
        function row(item, key) {
            return rows(item).find(r => r.key === key);
        }
        function make(component) {
            const pane = createTemporaryObject(component, top, {
                    "width": 363
                });
            verify(pane);
            testHelper.runPending();
            return pane;
        }

        function init() {
            testHelper.setSystemVersion(15);
            testHelper.setAccessibilityTrust(true);
            testHelper.setBluetoothAuthorization("allowedAlways");
            const defaults = {
                "enableNowPlaying": true,
                "enableCalendar": false,
                "expandNotchOnHover": false,
                "mostRecentActivity": false,
                "idleActivity": "nowPlaying",
                "enableBattery": true,
                "warnOnLowBattery": true,
                "enableConnectivity": true,
                "warnOnLowConnectBattery": false,
                "enableBrightness": false,
                "enableVolume": false,
                "hasPromptedAccessibilityPermission": false,
                "hideFromScreenCapture": false,
                "showOnDisplay": "mainScreen"
            };
            for (const k in defaults)
                Settings[k] = defaults[k];
        }

        function test_generalRows_data() {
            return [{
                    "tag": "before 26, a feature on",
                    "v": 15,
                    "np": true,
                    "hover": false,
                    "has": ["hideMenuBarIcon", "expandNotchOnHover", "swipeToToggle", "swipeToCycleActivity"],
                    "lacks": ["contrastOutline", "hoverDuration"]
                }, {
                    "tag": "26 or later",
                    "v": 26,
                    "np": true,
                    "hover": true,
                    "has": ["contrastOutline", "hoverDuration"],
                    "lacks": ["hideMenuBarIcon"]
                }, {
                    "tag": "no feature on",
                    "v": 15,
                    "np": false,
                    "hover": true,
                    "has": ["naturalMovement", "swipeToDismiss", "swipeToSkip"],
                    "lacks": ["expandNotchOnHover", "hoverDuration", "swipeToToggle", "swipeToCycleActivity"]
                },];
        }
        function test_generalRows(data) {
            testHelper.setSystemVersion(data.v);
            Settings.enableNowPlaying = data.np;
            Settings.expandNotchOnHover = data.hover;
            const pane = make(general);
            const shown = keys(pane);
            for (const k of data.has)
                verify(shown.includes(k), k + " shows");
            for (const k of data.lacks)
                verify(!shown.includes(k), k + " is absent");
            // The system card: seven switches and the display picker before 26, one fewer from 26 on.
            const system = rows(pane).filter(r => ["launchAtLogin", "hideMenuBarIcon", "hideWhileInFullscreen", "hideWhileInMissionControl", "hideWhileGaming", "hideFromScreenCapture", "forceSimulatedNotch", "showOnDisplay"].includes(r.key));
            compare(system.length, data.v >= 26 ? 7 : 8);
        }

        // The information popover pads its picture and text once: 10 above and
        // below, 12 at the sides.
        function test_generalInfoPopoverPadsOnce() {
            const button = createTemporaryQmlObject(
                'import Orvane; GeneralInfoButton { textKey: "settings.general.behaviour.expandOnHover.info"; symbolName: "cursorarrow" }', top)
            button.setDescriptionShown(true)
            testHelper.runPending()
            const content = findChild(button.popover.contentItem, "customView")
            tryVerify(() => content.width > 0)
            const picture = findChild(content, "popoverPicture")
            const at = picture.mapToItem(content, 0, 0)
            compare(at.x, 12)
            const row = picture.parent
            compare(content.width, row.width + 24)
            compare(content.height, row.height + 20)
            button.setDescriptionShown(false)
            button.destroy()
        }

        function test_idleActivityRows() {
            const pane = make(general);
            verify(keys(pane).includes("idleActivity"));
            verify(!keys(pane).includes("forceEnableActivity"));
            Settings.idleActivity = "duo";
            verify(keys(pane).includes("forceEnableActivity"));
            Settings.mostRecentActivity = true;
            verify(!keys(pane).includes("idleActivity"));
            verify(!keys(pane).includes("forceEnableActivity"));
            compare(Settings.idleActivity, "duo");   // hiding keeps the choice
        }

        // An available activity's gradient is lifted (brightness 0.2, saturation
        // 1.2) and added onto its segment.
        function test_idleActivityGradientIsAdded() {
            Settings.enableNowPlaying = true
            const pane = make(general)
            const gradient = findChild(pane, "activityGradient")
            verify(gradient)
            compare(gradient.blendMode, "plusLighter")
            const rose = ColorPalette.color("OrvaneRoseColor")
            const lifted = ColorPalette.saturated(ColorPalette.brightened(Qt.rgba(rose.r, rose.g, rose.b, 0.15), 0.2), 1.2)
            compare(findChild(gradient, "litGradient").gradient.stops[0].color, lifted)
        }

        function test_unavailableRowKeepsItsValue() {
            Settings.hideFromScreenCapture = true;
            const pane = make(general);
            const r = row(pane, "hideFromScreenCapture");
            compare(r.value, false);
            compare(r.rowEnabled, false);
            verify(r.unavailableReason.length > 0);
            compare(r.accessoryKind, "info");
            r.toggleRow.edited(false);
            compare(Settings.hideFromScreenCapture, true);
        }

        function test_batteryRows() {
            const pane = make(battery);
            compare(keys(pane), ["enableBattery", "batteryDuration", "notifyOnLowPowerMode", "warnOnLowBattery", "lowBatteryThreshold", "playSoundOnLowBattery", "hideBatteryLabel", "hideBatteryPercentage"]);
            compare(row(pane, "playSoundOnLowBattery").accessoryKind, "soundPreview");
            Settings.warnOnLowBattery = false;
            verify(!keys(pane).includes("lowBatteryThreshold"));
            verify(keys(pane).includes("playSoundOnLowBattery"));
            Settings.enableBattery = false;
            compare(keys(pane), ["enableBattery"]);
        }

        function test_connectivityGateFollowsAuthorisation() {
            Settings.warnOnLowConnectBattery = true;
            testHelper.setBluetoothAuthorization("denied");
            const pane = make(connectivity);
            let warn = row(pane, "warnOnLowConnectBattery");
            compare(warn.value, false);
            compare(warn.rowEnabled, false);
            compare(warn.accessoryKind, "permissionMissing");
            verify(!keys(pane).includes("lowConnectBatteryThreshold"));
            // The two cards are exclusive; a second tap closes.
            warn.disabledTapped();
            verify(pane.isShowingWarnBluetoothPermission);
            row(pane, "playSoundOnLowConnectBattery").disabledTapped();
            verify(!pane.isShowingWarnBluetoothPermission);
            verify(pane.isShowingSoundBluetoothPermission);
            row(pane, "playSoundOnLowConnectBattery").disabledTapped();
            verify(!pane.isShowingSoundBluetoothPermission);
            // Granted while the pane is open.
            testHelper.setBluetoothAuthorization("allowedAlways");
            testHelper.runPending();
            warn = row(pane, "warnOnLowConnectBattery");
            compare(warn.value, true);
            compare(warn.rowEnabled, true);
            verify(keys(pane).includes("lowConnectBatteryThreshold"));
            compare(row(pane, "playSoundOnLowConnectBattery").accessoryKind, "soundPreview");
            compare(Settings.warnOnLowConnectBattery, true);
        }

        function test_accessibilityGate_data() {
            return [{
                    "tag": "display",
                    "pane": display,
                    "key": "enableBrightness"
                }, {
                    "tag": "sound",
                    "pane": sound,
                    "key": "enableVolume"
                }];
        }
        function test_accessibilityGate(data) {
            testHelper.setAccessibilityTrust(false);
            Settings[data.key] = true;
            const pane = make(data.pane);
            const header = row(pane, data.key);
            compare(header.value, false);
            compare(header.rowEnabled, false);
            compare(keys(pane), [data.key]);   // no option rows while untrusted
            header.disabledTapped();
            verify(pane.isShowingAccessibilityPermission);
            const opened = testHelper.systemSettingsOpened().length;
            pane.pressAccess();   // first press: the system prompt, and the flag at once
            verify(Settings.hasPromptedAccessibilityPermission);
            compare(testHelper.systemSettingsOpened().length, opened);
            pane.pressAccess();   // later presses: the settings page
            compare(testHelper.systemSettingsOpened().slice(-1)[0], "accessibility");
            compare(Settings[data.key], true);   // stored value kept
            // Trust is read once per pane: a new pane sees it.
            testHelper.setAccessibilityTrust(true);
            verify(!pane.isAccessibilityAuthorized);
            const again = make(data.pane);
            verify(again.isAccessibilityAuthorized);
            verify(keys(again).length > 1);
        }

        // The third bar style is named by its pane: decibels for the sound, a glow for the display.
        function test_barStyleCaptions_data() {
            return [
                { tag: "sound", pane: sound, key: "enableVolume", style: "volumeProgressStyle",
                  names: ["settings.hud.progressStyle.white", "settings.hud.progressStyle.accent", "settings.sound.progressStyle.decibel"] },
                { tag: "display", pane: display, key: "enableBrightness", style: "brightnessProgressStyle",
                  names: ["settings.hud.progressStyle.white", "settings.hud.progressStyle.accent", "settings.display.progressStyle.glow"] },
            ]
        }
        function test_barStyleCaptions(data) {
            Settings[data.key] = true
            const pane = make(data.pane)
            const picker = row(pane, data.style).picker
            compare(picker.elements.map(e => picker.captionOf(e)), data.names.map(k => qsTrId(k)))
        }

        // A card's header symbol is drawn at the size of the text around it, as
        // in the feature panes.
        function test_headerSymbolSize_data() {
            return [{ tag: "general", pane: general }, { tag: "battery", pane: battery },
                    { tag: "connectivity", pane: connectivity }, { tag: "display", pane: display },
                    { tag: "sound", pane: sound }]
        }
        function test_headerSymbolSize(data) {
            const pane = make(data.pane)
            compare(findChild(pane, "featureSymbol").pointSize, 13)
        }

        function test_previewLoop() {
            Settings.enableVolume = true;
            const pane = make(sound);
            compare(pane.stylizedLevel, 0.65);
            const seen = [];
            for (let i = 0; i < 3; ++i) {
                testHelper.advance(2.001);
                seen.push(pane.stylizedLevel);
            }
            compare(seen, [0.85, 1.0, 0.65]);
            compare(pane.level, 0.7);
            testHelper.advance(2.001);
            compare(pane.currentIndex, 1);
            // Hidden rows stop the loop; showing them again resumes where it stopped.
            Settings.enableVolume = false;
            testHelper.advance(4);
            compare(pane.currentIndex, 1);
            Settings.enableVolume = true;
            testHelper.advance(1.9);
            compare(pane.currentIndex, 1);
            testHelper.advance(0.2);
            compare(pane.currentIndex, 2);
            compare(pane.stylizedLevel, 1.0);
        }

        // The output picker's earphones change with the loop's 0.4 s spring: the one
        // leaving fades out blurred by 4 and shrinking to half, the one coming in the
        // reverse, and at rest the hidden ones keep the blur and the half size.
        function test_devicePreviewSprings() {
            Settings.enableVolume = true;
            const pane = make(sound);
            const icons = [];
            const walk = it => {
                if (it.objectName === "devicePreview")
                    icons.push(it);
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i]);
            };
            walk(pane);
            compare(icons.map(i => i.name), ["airpodspro", "airpods.gen4", "airpodsmax"]);
            const look = () => icons.map(i => [i.opacity, i.blur, i.scale]);
            compare(look(), [[1, 0, 1], [0, 4, 0.5], [0, 4, 0.5]]);

            testHelper.advance(1.98);
            compare(pane.currentIndex, 0);
            let waited = 0;
            while (pane.currentIndex === 0 && waited < 0.1) {
                testHelper.advance(1 / 60);
                waited += 1 / 60;
            }
            compare(pane.currentIndex, 1);
            testHelper.advance(0.15);
            const spring = Motion.progressAt(Motion.spring(0.4, 1.0), 0.15);
            fuzzyCompare(icons[1].opacity, spring, 0.07);
            fuzzyCompare(icons[0].opacity, 1 - spring, 0.07);
            fuzzyCompare(icons[0].blur, 4 * spring, 0.3);
            fuzzyCompare(icons[1].blur, 4 * (1 - spring), 0.3);
            fuzzyCompare(icons[1].scale, 0.5 + 0.5 * spring, 0.04);
            verify(icons[0].layer.enabled && icons[1].layer.enabled);
            // A 0.4 s spring is still on its way where a 0.3 s fade has ended.
            testHelper.advance(0.15);
            verify(icons[1].opacity > 0.85 && icons[1].opacity < 0.99, icons[1].opacity);
            testHelper.advance(1);
            compare(look(), [[0, 4, 0.5], [1, 0, 1], [0, 4, 0.5]]);
            verify(!icons[1].layer.enabled);
        }
    }
}
