#include "Platform/Location/LocationService.h"

#include "Runtime/Scheduler.h"

#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLocation, "com.pruvelkaston.Orvane.Location")

namespace {
struct StatusName {
    LocationService::AuthorizationStatus status;
    const char* name;
};
constexpr StatusName statusNames[] = {
    {LocationService::AuthorizationStatus::notDetermined, "notDetermined"},
    {LocationService::AuthorizationStatus::restricted, "restricted"},
    {LocationService::AuthorizationStatus::denied, "denied"},
    {LocationService::AuthorizationStatus::authorizedAlways, "authorizedAlways"},
    {LocationService::AuthorizationStatus::authorizedWhenInUse, "authorizedWhenInUse"},
};

// A position request to GeoClue gives up after this long; the callers keep
// their own, shorter deadline.
constexpr int nativeRequestTimeoutMs = 30000;
}

std::unique_ptr<LocationService> LocationService::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLocationService>();
    return std::make_unique<NativeLocationService>();
}

QString LocationService::statusName(AuthorizationStatus status)
{
    for (const auto& entry : statusNames)
        if (entry.status == status) return QString::fromLatin1(entry.name);
    return QStringLiteral("notDetermined");
}

std::optional<LocationService::AuthorizationStatus> LocationService::statusFromName(const QString& name)
{
    for (const auto& entry : statusNames)
        if (name == QLatin1String(entry.name)) return entry.status;
    return std::nullopt;
}

// Simulated

SimulatedLocationService::SimulatedLocationService()
{
    m_answer.coordinate = QGeoCoordinate(0, 0);
}

void SimulatedLocationService::setAuthorizationStatus(AuthorizationStatus status)
{
    Scheduler::main().post([self = QPointer(this), status] {
        if (!self) return;
        self->m_status = status;
        emit self->authorizationDidChange();
    });
}

void SimulatedLocationService::requestWhenInUseAuthorization()
{
    ++m_authorizationRequests;
    if (m_status != AuthorizationStatus::notDetermined) return;
    switch (m_answer.kind) {
    case Answer::Kind::position: setAuthorizationStatus(AuthorizationStatus::authorizedAlways); break;
    case Answer::Kind::error:
        setAuthorizationStatus(m_answer.error == Error::denied ? AuthorizationStatus::denied
                                                               : AuthorizationStatus::restricted);
        break;
    case Answer::Kind::silent: break;
    }
}

void SimulatedLocationService::requestLocation()
{
    ++m_locationRequests;
    const Answer answer = m_answer;
    if (answer.kind == Answer::Kind::silent) return;
    Scheduler::main().post([self = QPointer(this), answer] {
        if (!self) return;
        if (answer.kind == Answer::Kind::position)
            emit self->didUpdateLocation(answer.coordinate);
        else
            emit self->didFail(answer.error);
    });
}

// Native

NativeLocationService::NativeLocationService(const QString& desktopId) : m_desktopId(desktopId) {}

NativeLocationService::~NativeLocationService() = default;

QGeoPositionInfoSource* NativeLocationService::source()
{
    if (m_sourceTried) return m_source;
    m_sourceTried = true;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("desktopId"), m_desktopId);
    m_source = QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), parameters, this);
    if (!m_source) {
        qCInfo(lcLocation) << "No GeoClue position source; location stays unavailable";
        return nullptr;
    }
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        if (!m_pending) return;
        m_pending = false;
        setStatus(AuthorizationStatus::authorizedAlways);
        if (!m_positionWanted) return;
        m_positionWanted = false;
        if (info.isValid() && info.coordinate().isValid())
            emit didUpdateLocation(info.coordinate());
        else
            emit didFail(Error::unavailable);
    });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        if (!m_pending) return;
        m_pending = false;
        const bool denied = error == QGeoPositionInfoSource::AccessError;
        qCInfo(lcLocation) << "Position request failed:" << (denied ? "access refused" : "no position");
        if (denied)
            setStatus(AuthorizationStatus::denied);
        else if (error == QGeoPositionInfoSource::ClosedError)
            setStatus(AuthorizationStatus::restricted);
        if (!m_positionWanted) return;
        m_positionWanted = false;
        emit didFail(denied ? Error::denied : Error::unavailable);
    });
    return m_source;
}

bool NativeLocationService::locationServicesEnabled() const
{
    // The plugin can always be made; whether GeoClue answers shows in the request.
    return !QGeoPositionInfoSource::availableSources().isEmpty();
}

void NativeLocationService::setStatus(AuthorizationStatus status)
{
    if (m_status == status) return;
    m_status = status;
    emit authorizationDidChange();
}

void NativeLocationService::ask(bool forPosition)
{
    if (forPosition) m_positionWanted = true;
    QGeoPositionInfoSource* geoclue = source();
    if (!geoclue) {
        // Answer on a later turn, as a real request would.
        Scheduler::main().post([self = QPointer(this)] {
            if (!self) return;
            self->setStatus(AuthorizationStatus::restricted);
            if (!self->m_positionWanted) return;
            self->m_positionWanted = false;
            emit self->didFail(Error::unavailable);
        });
        return;
    }
    if (m_pending) return;   // one request at a time; its answer serves both kinds of asker
    m_pending = true;
    geoclue->requestUpdate(nativeRequestTimeoutMs);
}

void NativeLocationService::requestWhenInUseAuthorization() { ask(false); }

void NativeLocationService::requestLocation() { ask(true); }
