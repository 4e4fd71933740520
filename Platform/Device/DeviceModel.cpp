#include "Platform/Device/DeviceModel.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDevice, "com.pruvelkaston.Orvane.DeviceModel")

std::unique_ptr<DeviceModel> DeviceModel::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedDeviceModel>();
    return std::make_unique<NativeDeviceModel>();
}

NativeDeviceModel::NativeDeviceModel(QString dmiRoot) : m_dmiRoot(std::move(dmiRoot)) {}

QString NativeDeviceModel::identifier() const
{
    // Boards without a product name (some desktops) still name their board.
    for (const char* field : {"product_name", "board_name"}) {
        QFile file(QDir(m_dmiRoot).filePath(QString::fromLatin1(field)));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString value = QString::fromUtf8(file.read(256)).trimmed();
        if (!value.isEmpty()) return value;
    }
    qCInfo(lcDevice) << "no DMI model name; the machine is reported as unknown";
    return {};
}
