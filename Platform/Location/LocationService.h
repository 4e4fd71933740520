#pragma once

#include "Platform/Platform.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QGeoPositionInfoSource;

// The machine's location: whether the user lets the application have it, and
// one-shot position requests. Answers arrive on the main thread through the
// signals, never from inside the call that asked.
class LocationService : public QObject {
    Q_OBJECT
public:
    // The numbering the rest of the application stores and compares.
    enum class AuthorizationStatus {
        notDetermined = 0,
        restricted = 1,
        denied = 2,
        authorizedAlways = 3,
        authorizedWhenInUse = 4,
    };
    Q_ENUM(AuthorizationStatus)

    // Why a position request failed: the user refused access, or no position
    // could be had (no service, no fix).
    enum class Error { denied, unavailable };
    Q_ENUM(Error)

    static std::unique_ptr<LocationService> create(Platform::Mode mode);

    static QString statusName(AuthorizationStatus status);
    static std::optional<AuthorizationStatus> statusFromName(const QString& name);

    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Whether a location service exists at all. Cheap; may be called from any thread.
    virtual bool locationServicesEnabled() const = 0;
    // Asks for access. The answer comes as authorizationDidChange when the status moves.
    virtual void requestWhenInUseAuthorization() = 0;
    // Asks for one position: answered by didUpdateLocation or didFail (or never).
    virtual void requestLocation() = 0;

signals:
    void authorizationDidChange();
    void didUpdateLocation(const QGeoCoordinate& coordinate);
    void didFail(LocationService::Error error);
};

// The scripted service of the simulated platform. The status changes only when
// told, or when an access request meets a scripted answer (as natively: a
// position grants, a refusal denies, no service restricts).
class SimulatedLocationService final : public LocationService {
    Q_OBJECT
public:
    // What the next requests answer.
    struct Answer {
        enum class Kind { position, error, silent } kind = Kind::position;
        QGeoCoordinate coordinate;
        Error error = Error::unavailable;
    };

    SimulatedLocationService();

    AuthorizationStatus authorizationStatus() const override { return m_status; }
    bool locationServicesEnabled() const override { return m_enabled; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

    // Delivered as the service's callback, on the next turn.
    void setAuthorizationStatus(AuthorizationStatus status);
    void setAnswer(const Answer& answer) { m_answer = answer; }
    const Answer& answer() const { return m_answer; }
    void setLocationServicesEnabled(bool enabled) { m_enabled = enabled; }
    int locationRequests() const { return m_locationRequests; }
    int authorizationRequests() const { return m_authorizationRequests; }

private:
    AuthorizationStatus m_status = AuthorizationStatus::notDetermined;
    Answer m_answer;
    bool m_enabled = true;
    int m_locationRequests = 0;
    int m_authorizationRequests = 0;
};

// GeoClue2 through QtPositioning. Linux keeps no status to query, so the status
// stays not determined until access is asked for, then follows what the
// service answered: a position authorises, an access error denies, no service
// restricts. Without GeoClue it logs once and answers unavailable.
class NativeLocationService final : public LocationService {
    Q_OBJECT
public:
    // desktopId names the application to the GeoClue agent that asks the user.
    explicit NativeLocationService(const QString& desktopId = QStringLiteral("com.pruvelkaston.Orvane"));
    ~NativeLocationService() override;

    AuthorizationStatus authorizationStatus() const override { return m_status; }
    bool locationServicesEnabled() const override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

private:
    QGeoPositionInfoSource* source();
    void setStatus(AuthorizationStatus status);
    void ask(bool forPosition);

    QString m_desktopId;
    QGeoPositionInfoSource* m_source = nullptr;
    bool m_sourceTried = false;
    bool m_positionWanted = false;
    bool m_pending = false;
    AuthorizationStatus m_status = AuthorizationStatus::notDetermined;
};
