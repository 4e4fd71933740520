// The device kinds, their names and the recognisers, by table.
#include "Orvane/Status/ConnectivityManager.h"

#include <QFile>
#include <QTest>

using CM = ConnectivityManager;
using VD = CM::VirtualDevice;
using Case = VD::Case;
using State = CM::AirPodsState;
using Color = CM::AirPodsMaxColor;

// Checks by table how product IDs, model IDs, USB names, colour codes and battery percentages turn
// into a virtual device, and which symbol, picture and model name that device then gives. The
// recogniser tests at the end join those steps: an output and a list of paired devices go in, and
// a device with an optional battery level comes out. Everything runs on plain values built by the
// small helpers, so no test depends on another or on an order. The metatype declaration lets an
// optional device be a table column, where an empty optional means that nothing was recognised.
Q_DECLARE_METATYPE(std::optional<CM::VirtualDevice>)

namespace {
// Leaving out the state builds the device as it looks before any battery reading, which differs
// from State::both when compared.
VD pods(Case kind, std::optional<State> state = std::nullopt) { return VD::airPodsCase(kind, state); }
// The defaults keep a row to what it is about: colour code 0x100 counts as no colour known, and
// class 4/6 matters only once the product ID is not recognised.
BluetoothDevice paired(const QString& address, int left, int right, int single, quint32 color = 0x100,
                       quint32 major = 4, quint32 minor = 6)
{
    BluetoothDevice d;
    d.address = address;
    d.connected = true;
    d.left = left;
    d.right = right;
    d.single = single;
    d.colorID = color;
    d.majorClass = major;
    d.minorClass = minor;
    return d;
}
// The part of the uid before ":output" is the Bluetooth address, and it has to equal the address
// given to paired() for the two to be matched.
AudioOutputDevice bluetoothOutput(const QString& modelUID)
{
    AudioOutputDevice d;
    d.uid = QStringLiteral("aa-bb-cc-dd-ee-ff:output");
    d.name = QStringLiteral("Buds");
    d.transport = QStringLiteral("bluetooth");
    d.modelUID = modelUID;
    return d;
}
}

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and once if
// there is none. A renamed test therefore needs its table renamed with it.
class ConnectivityDevicesTest : public QObject {
    Q_OBJECT
private slots:
    void productIDs_data()
    {
        QTest::addColumn<QString>("productID");
        QTest::addColumn<std::optional<VD>>("device");
        QTest::newRow("AirPods") << "2002" << std::optional(pods(Case::airPods, State::both));
        QTest::newRow("AirPods 2") << "200f" << std::optional(pods(Case::airPods2, State::both));
        QTest::newRow("AirPods 4, second id") << "201b" << std::optional(pods(Case::airPods4, State::both));
        QTest::newRow("AirPods Pro") << "200e" << std::optional(pods(Case::airPodsPro, State::both));
        // The lookup is case-sensitive: 200e is known, 200E gives an empty optional and not a
        // fallback device.
        QTest::newRow("AirPods Pro in capitals") << "200E" << std::optional<VD>();
        QTest::newRow("AirPods Pro 2, second id") << "2024" << std::optional(pods(Case::airPodsPro2, State::both));
        QTest::newRow("AirPods Pro 3") << "2027" << std::optional(pods(Case::airPodsPro3, State::both));
        // The colour comes from the code 66 that productIDs() passes for each row. It is 64 + 2,
        // and the low bits 2 mean red.
        QTest::newRow("AirPods Max, colour from the code") << "200a" << std::optional(VD::maxCase(Case::airPodsMax, Color::red));
        QTest::newRow("AirPods Max 2") << "202d" << std::optional(VD::maxCase(Case::airPodsMax2, Color::red));
        QTest::newRow("unknown") << "1234" << std::optional<VD>();
        QTest::newRow("empty") << "" << std::optional<VD>();
    }
    void productIDs()
    {
        QFETCH(QString, productID);
        QFETCH(std::optional<VD>, device);
        // State and colour code go in together for all rows; the AirPods rows expect the state
        // back and the Max rows the colour.
        QCOMPARE(CM::deviceForProductID(productID, 66, State::both), device);
    }

    void colourCodes_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<Color>("color");
        QTest::newRow("no colour known") << quint32(0x100) << Color::spaceGray;
        // 0x112 is 0x100 + 18. Code 18 alone is midnight, but with the 0x100 mark set the low bits
        // are ignored and space gray is the answer.
        QTest::newRow("the mark wins over the low bits") << quint32(0x112) << Color::spaceGray;
        QTest::newRow("66: low bits 2") << quint32(66) << Color::red;
        QTest::newRow("sky blue") << quint32(3) << Color::skyBlue;
        QTest::newRow("silver") << quint32(16) << Color::silver;
        QTest::newRow("midnight") << quint32(18) << Color::midnight;
        QTest::newRow("purple") << quint32(22) << Color::purple;
        // A code with no entry falls back to space gray, so the function returns a colour even for
        // values it does not know.
        QTest::newRow("unknown") << quint32(5) << Color::spaceGray;
        QTest::newRow("zero") << quint32(0) << Color::spaceGray;
    }
    void colourCodes()
    {
        QFETCH(quint32, code);
        QFETCH(Color, color);
        QCOMPARE(CM::maxColorForColorID(code), color);
    }

    void modelAndUSBNames_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Case>("kind");
        QTest::newRow("HomePod") << false << "AudioAccessory1,1" << Case::homePod;
        QTest::newRow("mini, old") << false << "AudioAccessory1,2" << Case::homePodMini;
        QTest::newRow("mini") << false << "AudioAccessory5,1" << Case::homePodMini;
        QTest::newRow("second generation") << false << "AudioAccessory6,1" << Case::homePod2;
        // The prefix alone is enough for a HomePod: an unlisted number after it gives homePod,
        // while a text without the prefix gives speakers.
        QTest::newRow("unknown accessory") << false << "AudioAccessory7,1" << Case::homePod;
        QTest::newRow("no prefix") << false << "Speaker1,1" << Case::speakers;
        QTest::newRow("EarPods") << true << "EarPods" << Case::earPods;
        QTest::newRow("earpods in lower case") << true << "earpods" << Case::speakers;
        QTest::newRow("Studio Display") << true << "Studio Display Audio Control" << Case::studioDisplay;
        // This name begins like the Studio Display's and shares "Display XDR" with the Pro
        // Display's, so the row fails if a shorter match is allowed to win.
        QTest::newRow("Studio Display XDR") << true << "Studio Display XDR Audio Control" << Case::studioDisplayXdr;
        QTest::newRow("Pro Display XDR") << true << "Pro Display XDR Audio Control" << Case::proDisplayXdr;
        QTest::newRow("empty") << true << "" << Case::speakers;
    }
    void modelAndUSBNames()
    {
        QFETCH(bool, usb);
        QFETCH(QString, text);
        QFETCH(Case, kind);
        // Only the kind is compared. Both lookups return a device and not an optional, with
        // speakers as the answer for a text they don't know.
        QCOMPARE((usb ? CM::deviceForUSBName(text) : CM::deviceForModelID(text)).kind, kind);
    }

    // The symbol column is the name without regard to which buds are in; stateSymbol is the one
    // that may change with the state. The two flags are the context in which the name is chosen.
    void symbols_data()
    {
        QTest::addColumn<VD>("device");
        QTest::addColumn<bool>("housing");
        QTest::addColumn<bool>("at26");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("stateSymbol");
        const QString asset = QStringLiteral("711495D10BB643F6BDA3693886C0BCAF");
        QTest::newRow("AirPods, right only") << pods(Case::airPods, State::rightOnly) << true << false << "airpods" << "airpods.gen4.right";
        QTest::newRow("AirPods, left only") << pods(Case::airPods, State::leftOnly) << true << false << "airpods" << "airpods.gen4.left";
        // With both buds in, the state symbol has no side suffix. The plain symbol keeps the
        // generation, gen3, while the state symbol comes from the gen4 set.
        QTest::newRow("AirPods 3, both") << pods(Case::airPods3, State::both) << true << false << "airpods.gen3" << "airpods.gen4";
        QTest::newRow("Pro 2, right only") << pods(Case::airPodsPro2, State::rightOnly) << true << false << "airpods.pro" << "airpods.pro.right";
        QTest::newRow("Pro 3 on 15") << pods(Case::airPodsPro3, State::leftOnly) << true << false << "airpods.pro" << "airpods.pro.left";
        // The same device as in the row above. Only at26 differs, and it swaps the pro symbol for
        // the asset name, with the side still appended as a suffix.
        QTest::newRow("Pro 3 on 26") << pods(Case::airPodsPro3, State::leftOnly) << true << true << asset << asset + ".left";
        // Without a state there is no side to append, so both names are the bare asset.
        QTest::newRow("Pro 3 on 26, state unknown") << pods(Case::airPodsPro3) << true << true << asset << asset;
        QTest::newRow("Max") << VD::maxCase(Case::airPodsMax, Color::green) << true << false << "airpodsmax" << "airpodsmax";
        QTest::newRow("MacBook with a housing") << VD::plain(Case::macBook) << true << false << "macbook" << "macbook";
        // The housing flag changes the MacBook's symbol in both columns, from macbook to the
        // generic laptop.
        QTest::newRow("MacBook without") << VD::plain(Case::macBook) << false << false << "laptopcomputer" << "laptopcomputer";
        QTest::newRow("iMac") << VD::plain(Case::iMac) << true << false << "desktopcomputer" << "display";
        QTest::newRow("mini pair") << VD::plain(Case::homePodMiniPair) << true << false << "homepodmini.2.fill" << "homepodmini.2.fill";
        QTest::newRow("group") << VD::plain(Case::homePodGroup) << true << false << "homepod.and.homepodmini.fill" << "homepod.and.homepodmini.fill";
        QTest::newRow("speakers") << VD::plain(Case::speakers) << true << false << "hifispeaker.fill" << "hifispeaker.fill";
    }
    void symbols()
    {
        QFETCH(VD, device);
        QFETCH(bool, housing);
        QFETCH(bool, at26);
        QFETCH(QString, symbol);
        QFETCH(QString, stateSymbol);
        // Aggregate initialisation goes by position, so housing must stay before at26 as in the
        // struct.
        const CM::NamingContext context{housing, at26};
        QCOMPARE(device.symbolName(context), symbol);
        QCOMPARE(device.stateSymbolName(context), stateSymbol);
    }

    void imageNames_data()
    {
        QTest::addColumn<VD>("device");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("model");
        // The state plays no part here: right only still gives the picture and model name of the
        // whole pair.
        QTest::newRow("AirPods") << pods(Case::airPods, State::rightOnly) << "airpods-3" << "AirPods 3";
        QTest::newRow("Pro 2") << pods(Case::airPodsPro2) << "airpods-pro-2" << "AirPods Pro 2";
        QTest::newRow("Max space gray") << VD::maxCase(Case::airPodsMax, Color::spaceGray) << "airpods-max-space-gray" << "AirPods Max Space Gray";
        // AirPods Max 2 share the pictures and model names of the first AirPods Max, so only the
        // colour tells these names apart.
        QTest::newRow("Max 2 midnight") << VD::maxCase(Case::airPodsMax2, Color::midnight) << "airpods-max-midnight" << "AirPods Max Midnight";
        QTest::newRow("Mac Studio") << VD::plain(Case::macStudio) << "mac-studio" << "Mac Studio";
        QTest::newRow("mini pair") << VD::plain(Case::homePodMiniPair) << "homepod-mini-pair" << "HomePod Mini Pair";
        QTest::newRow("second generation") << VD::plain(Case::homePod2) << "homepod" << "HomePod";
        QTest::newRow("speakers") << VD::plain(Case::speakers) << "speakers" << "Speakers";
    }
    void imageNames()
    {
        QFETCH(VD, device);
        QFETCH(QString, image);
        QFETCH(QString, model);
        QCOMPARE(device.imageName(), image);
        QCOMPARE(device.modelName(), model);
    }

    // Walks the enum by number, which relies on the values running from zero without gaps and on
    // speakers being the last kind. A kind placed after it would not be visited.
    void everyCaseHasItsNameAndAPicture()
    {
        // The device pictures ship under the image names, one per name.
        for (int i = 0; i <= int(Case::speakers); ++i) {
            const auto kind = Case(i);
            const VD device = VD::plain(kind);
            // The case name must survive the round trip: turning it back into a kind gives the one
            // it came from, so no two kinds can share a name.
            QCOMPARE(VD::caseFromName(device.caseName()), std::optional(kind));
            if (device.carriesColor()) {
                // The same rule holds for colours: purple has to stay the last one for this loop
                // to reach them all.
                for (int c = 0; c <= int(Color::purple); ++c) {
                    const QString image = VD::maxCase(kind, Color(c)).imageName();
                    QVERIFY2(QFile::exists(QStringLiteral(":/Orvane/Resources/images/devices/%1.svg").arg(image)), qPrintable(image));
                }
            }
            // Looks in the Qt resources, so a picture must be compiled into the test program to be
            // found. The image name is the failure message, since the loop has no row name to
            // show.
            QVERIFY2(QFile::exists(QStringLiteral(":/Orvane/Resources/images/devices/%1.svg").arg(device.imageName())),
                     qPrintable(device.imageName()));
        }
    }

    // A percentage of 0 counts as no reading. The level is the lowest usable value divided by 100,
    // and the state depends on left and right alone.
    void batteryReadings_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("single");
        QTest::addColumn<std::optional<State>>("state");
        QTest::addColumn<std::optional<double>>("level");
        QTest::newRow("left only") << 50 << 0 << 0 << std::optional(State::leftOnly) << std::optional(0.5);
        // 101 is dropped and not clamped to 100, so left counts as absent: the state is right only
        // and the level is 40 / 100.
        QTest::newRow("left out of range") << 101 << 40 << 0 << std::optional(State::rightOnly) << std::optional(0.4);
        // The single value takes part in the minimum: the lowest of 30, 60 and 20 gives 0.2,
        // though the state still comes from the buds.
        QTest::newRow("both, case lowest") << 30 << 60 << 20 << std::optional(State::both) << std::optional(0.2);
        QTest::newRow("single only") << 0 << 0 << 70 << std::optional<State>() << std::optional(0.7);
        QTest::newRow("nothing") << 0 << 0 << 0 << std::optional<State>() << std::optional<double>();
    }
    void batteryReadings()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, single);
        QFETCH(std::optional<State>, state);
        QFETCH(std::optional<double>, level);
        const auto reading = CM::readBatteryInfo(paired("aa-bb-cc-dd-ee-ff", left, right, single));
        QCOMPARE(reading.state, state);
        QCOMPARE(reading.level, level);
        // With no paired device the reading equals a default one. This does not depend on the row
        // and is simply repeated for each.
        QCOMPARE(CM::readBatteryInfo(std::nullopt), CM::BatteryReading{});
    }

    // The flag in the middle chooses between the quick answer, which goes by the output alone, and
    // the full one, which also uses the paired device for state, level and colour.
    void bluetoothRecogniser()
    {
        const QList<BluetoothDevice> buds{paired("aa-bb-cc-dd-ee-ff", 80, 60, 0)};
        // The quick answer reads nothing.
        auto r = CM::recognizeBluetoothDevice(bluetoothOutput("2014 004c"), false, buds);
        QCOMPARE(r.device, pods(Case::airPodsPro2));
        QVERIFY(!r.device.state && !r.batteryLevel);
        r = CM::recognizeBluetoothDevice(bluetoothOutput("2014 004c"), true, buds);
        QCOMPARE(r.device, pods(Case::airPodsPro2, State::both));
        // The lower bud decides: 80 and 60 give 0.6, and the single value of 0 is left out of the
        // minimum.
        QCOMPARE(r.batteryLevel, std::optional(0.6));

        // AirPods Max: space gray without a reading, the real colour with one.
        const QList<BluetoothDevice> max{paired("aa-bb-cc-dd-ee-ff", 0, 0, 90, 18)};
        QCOMPARE(CM::recognizeBluetoothDevice(bluetoothOutput("200a"), false, max).device,
                 VD::maxCase(Case::airPodsMax, Color::spaceGray));
        QCOMPARE(CM::recognizeBluetoothDevice(bluetoothOutput("200a"), true, max).device,
                 VD::maxCase(Case::airPodsMax, Color::midnight));

        // Unknown products go by the class of device.
        QCOMPARE(CM::recognizeBluetoothDevice(bluetoothOutput("9999"), true, {paired("aa-bb-cc-dd-ee-ff", 0, 0, 0, 0, 4, 1)}).device.kind,
                 Case::headphones);
        QCOMPARE(CM::recognizeBluetoothDevice(bluetoothOutput("9999"), true, {paired("aa-bb-cc-dd-ee-ff", 0, 0, 0, 0, 4, 5)}).device.kind,
                 Case::speakers);
        // With no paired device there is no class to go by either, so the answer is speakers
        // without a level.
        r = CM::recognizeBluetoothDevice(bluetoothOutput("9999"), true, {});
        QCOMPARE(r.device.kind, Case::speakers);
        QVERIFY(!r.batteryLevel);

        // A paired device that is not connected, or of another address, is not the output's.
        auto away = paired("aa-bb-cc-dd-ee-ff", 80, 60, 0);
        // Address and levels would match, so the connected flag alone rules this device out.
        away.connected = false;
        QVERIFY(!CM::bluetoothDevice(bluetoothOutput("2014"), {away, paired("11-22-33-44-55-66", 10, 10, 0)}));
    }

    // The uid is looked at first. Only the built-in speaker takes its kind from the Mac;
    // headphones stay headphones on any Mac, and a uid that is neither gives speakers.
    void builtInOutputs()
    {
        AudioOutputDevice d;
        d.uid = QStringLiteral("BuiltInSpeakerDevice");
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::macBookAir).kind, Case::macBook);
        // A Mac of unknown kind is shown as a MacBook.
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::unknown).kind, Case::macBook);
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::iMacPro).kind, Case::iMac);
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::macMini).kind, Case::macMini);
        d.uid = QStringLiteral("BuiltInHeadphoneOutputDevice");
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::macPro).kind, Case::headphones);
        d.uid = QStringLiteral("hdmi-out");
        QCOMPARE(CM::deviceForBuiltIn(d, DeviceKind::Case::macPro).kind, Case::speakers);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include below
// is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ConnectivityDevicesTest)
#include "ConnectivityDevicesTest.moc"
