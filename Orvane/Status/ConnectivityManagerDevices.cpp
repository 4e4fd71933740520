// The kinds of audio device the connectivity model tells apart, their names,
// and the recognisers that turn an output device into one.
#include "Orvane/Status/ConnectivityManager.h"

#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <algorithm>
#include <array>

using VirtualDevice = ConnectivityManager::VirtualDevice;
using Case = VirtualDevice::Case;
using AirPodsState = ConnectivityManager::AirPodsState;
using AirPodsMaxColor = ConnectivityManager::AirPodsMaxColor;

namespace {
struct CaseRow {
    Case kind;
    const char* name;
    const char* symbol;        // nullptr: a rule decides
    const char* stateSymbol;   // nullptr: a rule decides; for bud states the base name
    const char* model;
};

// One table for every name a case has.
constexpr std::array<CaseRow, 27> caseTable{{
    {Case::airPods, "airPods", "airpods", "airpods.gen4", "AirPods 3"},
    {Case::airPods2, "airPods2", "airpods", "airpods.gen4", "AirPods 3"},
    {Case::airPods3, "airPods3", "airpods.gen3", "airpods.gen4", "AirPods 3"},
    {Case::airPods4, "airPods4", "airpods.gen4", "airpods.gen4", "AirPods 4"},
    {Case::airPodsPro, "airPodsPro", "airpods.pro", "airpods.pro", "AirPods Pro"},
    {Case::airPodsPro2, "airPodsPro2", "airpods.pro", "airpods.pro", "AirPods Pro 2"},
    {Case::airPodsPro3, "airPodsPro3", nullptr, nullptr, "AirPods Pro 3"},
    {Case::airPodsMax, "airPodsMax", "airpodsmax", "airpodsmax", nullptr},
    {Case::airPodsMax2, "airPodsMax2", "airpodsmax", "airpodsmax", nullptr},
    {Case::macBook, "macBook", nullptr, nullptr, "MacBook"},
    {Case::macStudio, "macStudio", "macstudio.fill", "macstudio.fill", "Mac Studio"},
    {Case::iMac, "iMac", "desktopcomputer", "display", "iMac"},
    {Case::macMini, "macMini", "macmini.fill", "macmini.fill", "Mac mini"},
    {Case::macPro, "macPro", "macpro.gen3.fill", "macpro.gen3.fill", "Mac Pro"},
    {Case::headphones, "headphones", "headphones", "headphones", "Headphones"},
    {Case::homePod, "homePod", "homepod.fill", "homepod.fill", "HomePod"},
    {Case::homePodMini, "homePodMini", "homepodmini.fill", "homepodmini.fill", "HomePod Mini"},
    {Case::homePod2, "homePod2", "homepod.fill", "homepod.fill", "HomePod"},
    {Case::homePodPair, "homePodPair", "homepod.2.fill", "homepod.2.fill", "HomePod Pair"},
    {Case::homePodMiniPair, "homePodMiniPair", "homepodmini.2.fill", "homepodmini.2.fill", "HomePod Mini Pair"},
    {Case::homePod2Pair, "homePod2Pair", "homepod.2.fill", "homepod.2.fill", "HomePod Pair"},
    {Case::homePodGroup, "homePodGroup", "homepod.and.homepodmini.fill", "homepod.and.homepodmini.fill", "HomePod Group"},
    {Case::earPods, "earPods", "earpods", "earpods", "EarPods"},
    {Case::studioDisplay, "studioDisplay", "display", "display", "Display"},
    {Case::studioDisplayXdr, "studioDisplayXdr", "display", "display", "Display"},
    {Case::proDisplayXdr, "proDisplayXdr", "display", "display", "Display"},
    {Case::speakers, "speakers", "hifispeaker.fill", "hifispeaker.fill", "Speakers"},
}};

const CaseRow& row(Case kind) { return caseTable[size_t(kind)]; }

// The asset that draws the third AirPods Pro on newer systems.
const QString proThreeAsset = QStringLiteral("711495D10BB643F6BDA3693886C0BCAF");

QString withBudState(const QString& base, std::optional<AirPodsState> state)
{
    if (state == AirPodsState::leftOnly) return base + QStringLiteral(".left");
    if (state == AirPodsState::rightOnly) return base + QStringLiteral(".right");
    return base;
}

QString macBookSymbol(const ConnectivityManager::NamingContext& context)
{
    return context.builtInHasHousing ? QStringLiteral("macbook") : QStringLiteral("laptopcomputer");
}

QString proThreeBase(const ConnectivityManager::NamingContext& context)
{
    return context.atLeast26 ? proThreeAsset : QStringLiteral("airpods.pro");
}

constexpr std::array<const char*, 10> colorNames{"Space Gray", "Sky Blue", "Silver", "Green", "Red",
                                                 "Midnight", "Starlight", "Blue", "Orange", "Purple"};
}

QString ConnectivityManager::rawValue(AirPodsMaxColor color) { return QLatin1String(colorNames[size_t(color)]); }

std::optional<ConnectivityManager::AirPodsMaxColor> ConnectivityManager::maxColorFromRawValue(const QString& raw)
{
    for (size_t i = 0; i < colorNames.size(); ++i)
        if (raw == QLatin1String(colorNames[i])) return AirPodsMaxColor(i);
    return std::nullopt;
}

ConnectivityManager::NamingContext ConnectivityManager::NamingContext::current()
{
    auto& platform = Platform::current();
    NamingContext context;
    for (const auto& screen : platform.get<Screens>().screens()) {
        if (!screen.builtIn) continue;
        context.builtInHasHousing = screen.safeAreaTop > 0 && screen.auxiliaryTopLeftArea
            && !screen.auxiliaryTopLeftArea->isEmpty() && screen.auxiliaryTopRightArea
            && !screen.auxiliaryTopRightArea->isEmpty();
        break;
    }
    context.atLeast26 = platform.get<SystemVersion>().isAtLeast(26);
    return context;
}

bool VirtualDevice::operator==(const VirtualDevice& other) const
{
    if (kind != other.kind) return false;
    if (carriesState()) return state == other.state;
    if (carriesColor()) return color == other.color;
    return true;
}

QString VirtualDevice::caseName() const { return QLatin1String(row(kind).name); }

std::optional<Case> VirtualDevice::caseFromName(const QString& name)
{
    for (const auto& r : caseTable)
        if (name == QLatin1String(r.name)) return r.kind;
    return std::nullopt;
}

QString VirtualDevice::symbolName(const NamingContext& context) const
{
    if (kind == Case::macBook) return macBookSymbol(context);
    if (kind == Case::airPodsPro3) return proThreeBase(context);
    return QLatin1String(row(kind).symbol);
}

QString VirtualDevice::stateSymbolName(const NamingContext& context) const
{
    if (kind == Case::macBook) return macBookSymbol(context);
    if (kind == Case::airPodsPro3) return withBudState(proThreeBase(context), state);
    if (carriesState()) return withBudState(QLatin1String(row(kind).stateSymbol), state);
    return QLatin1String(row(kind).stateSymbol);
}

QString VirtualDevice::modelName() const
{
    if (carriesColor()) return QStringLiteral("AirPods Max ") + rawValue(color);
    return QLatin1String(row(kind).model);
}

QString VirtualDevice::imageName() const
{
    const QString base = carriesColor() ? QStringLiteral("airpods-max-") + rawValue(color) : modelName();
    return base.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Recognisers

std::optional<VirtualDevice> ConnectivityManager::deviceForProductID(const QString& productID, quint32 colorCode,
                                                                     std::optional<AirPodsState> state)
{
    struct Product { const char* id; Case kind; };
    static constexpr std::array<Product, 12> products{{
        {"2002", Case::airPods}, {"200f", Case::airPods2}, {"2013", Case::airPods3}, {"2019", Case::airPods4},
        {"201b", Case::airPods4}, {"200e", Case::airPodsPro}, {"2014", Case::airPodsPro2}, {"2024", Case::airPodsPro2},
        {"2027", Case::airPodsPro3}, {"200a", Case::airPodsMax}, {"201f", Case::airPodsMax2}, {"202d", Case::airPodsMax2},
    }};
    for (const auto& p : products) {
        if (productID != QLatin1String(p.id)) continue;
        if (p.kind == Case::airPodsMax || p.kind == Case::airPodsMax2)
            return VirtualDevice::maxCase(p.kind, maxColorForColorID(colorCode));
        return VirtualDevice::airPodsCase(p.kind, state);
    }
    return std::nullopt;
}

ConnectivityManager::AirPodsMaxColor ConnectivityManager::maxColorForColorID(quint32 colorCode)
{
    if (((colorCode >> 8) & 0xff) == 1) return AirPodsMaxColor::spaceGray;
    switch (colorCode & 0x3f) {
    case 2: return AirPodsMaxColor::red;
    case 3: return AirPodsMaxColor::skyBlue;
    case 16: return AirPodsMaxColor::silver;
    case 17: return AirPodsMaxColor::green;
    case 18: return AirPodsMaxColor::midnight;
    case 19: return AirPodsMaxColor::starlight;
    case 20: return AirPodsMaxColor::blue;
    case 21: return AirPodsMaxColor::orange;
    case 22: return AirPodsMaxColor::purple;
    default: return AirPodsMaxColor::spaceGray;
    }
}

VirtualDevice ConnectivityManager::deviceForModelID(const QString& modelID)
{
    if (modelID == QLatin1String("AudioAccessory1,1")) return VirtualDevice::plain(Case::homePod);
    if (modelID == QLatin1String("AudioAccessory1,2") || modelID == QLatin1String("AudioAccessory5,1"))
        return VirtualDevice::plain(Case::homePodMini);
    if (modelID == QLatin1String("AudioAccessory1,3") || modelID == QLatin1String("AudioAccessory6,1"))
        return VirtualDevice::plain(Case::homePod2);
    if (modelID.startsWith(QLatin1String("AudioAccessory"))) return VirtualDevice::plain(Case::homePod);
    return VirtualDevice::plain(Case::speakers);
}

VirtualDevice ConnectivityManager::deviceForUSBName(const QString& name)
{
    if (name == QLatin1String("EarPods")) return VirtualDevice::plain(Case::earPods);
    if (name == QLatin1String("Studio Display Audio Control")) return VirtualDevice::plain(Case::studioDisplay);
    if (name == QLatin1String("Studio Display XDR Audio Control")) return VirtualDevice::plain(Case::studioDisplayXdr);
    if (name == QLatin1String("Pro Display XDR Audio Control")) return VirtualDevice::plain(Case::proDisplayXdr);
    return VirtualDevice::plain(Case::speakers);
}

VirtualDevice ConnectivityManager::deviceForBuiltIn(const AudioOutputDevice& device, DeviceKind::Case macKind)
{
    if (device.uid == QLatin1String("BuiltInHeadphoneOutputDevice")) return VirtualDevice::plain(Case::headphones);
    if (device.uid != QLatin1String("BuiltInSpeakerDevice")) return VirtualDevice::plain(Case::speakers);
    switch (macKind) {
    case DeviceKind::Case::iMac:
    case DeviceKind::Case::iMacPro: return VirtualDevice::plain(Case::iMac);
    case DeviceKind::Case::macMini: return VirtualDevice::plain(Case::macMini);
    case DeviceKind::Case::macStudio: return VirtualDevice::plain(Case::macStudio);
    case DeviceKind::Case::macPro: return VirtualDevice::plain(Case::macPro);
    default: return VirtualDevice::plain(Case::macBook);
    }
}

std::optional<BluetoothDevice> ConnectivityManager::bluetoothDevice(const AudioOutputDevice& output,
                                                                    const QList<BluetoothDevice>& paired)
{
    const QString uid = output.uid.trimmed().toLower();
    if (uid.isEmpty() || paired.isEmpty()) return std::nullopt;
    const QString address = uid.section(QLatin1Char(':'), 0, 0);
    if (address.isEmpty()) return std::nullopt;
    for (const auto& device : paired)
        if (device.connected && !device.address.isEmpty() && device.address.toLower() == address) return device;
    return std::nullopt;
}

ConnectivityManager::BatteryReading ConnectivityManager::readBatteryInfo(const std::optional<BluetoothDevice>& device)
{
    if (!device) return {};
    const auto valid = [](int v) { return v >= 1 && v <= 100; };
    const int l = device->left, r = device->right, s = device->single;
    BatteryReading reading;
    if (valid(l) && valid(r)) reading.state = AirPodsState::both;
    else if (valid(l)) reading.state = AirPodsState::leftOnly;
    else if (valid(r)) reading.state = AirPodsState::rightOnly;
    std::optional<int> lowest;
    for (int v : {l, r, s})
        if (valid(v)) lowest = lowest ? std::min(*lowest, v) : v;
    if (lowest) reading.level = *lowest / 100.0;
    return reading;
}

ConnectivityManager::Recognition ConnectivityManager::recognizeBluetoothDevice(const AudioOutputDevice& output,
                                                                               bool readBattery,
                                                                               const QList<BluetoothDevice>& paired)
{
    const QString productID = output.modelUID.section(QLatin1Char(' '), 0, 0);
    if (!readBattery) {
        if (auto quick = deviceForProductID(productID, 0x100, std::nullopt)) return {*quick, std::nullopt};
    }
    const auto bluetooth = bluetoothDevice(output, paired);
    const BatteryReading reading = readBatteryInfo(bluetooth);
    const quint32 colorCode = bluetooth ? bluetooth->colorID : 0x100;
    if (auto device = deviceForProductID(productID, colorCode, reading.state)) return {*device, reading.level};
    if (bluetooth && bluetooth->majorClass == 4 && bluetooth->minorClass >= 1 && bluetooth->minorClass <= 15) {
        const quint32 minor = bluetooth->minorClass;
        const bool headset = minor == 1 || minor == 2 || minor == 6;
        return {VirtualDevice::plain(headset ? Case::headphones : Case::speakers), reading.level};
    }
    return {VirtualDevice::plain(Case::speakers), reading.level};
}
