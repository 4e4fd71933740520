#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>

#include <memory>
#include <optional>

// One attached screen, in points, in the model's coordinates: origin at the
// bottom-left corner of the main screen, y up.
struct ScreenInfo {
    QString uuid;                 // display UUID; natively derived by display identification
    quint32 displayID = 0;
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    bool builtIn = false;
    bool main = false;
    double safeAreaTop = 0;       // top safe-area inset (camera housing)
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    double scale = 1;             // device pixels per point
    // Identification inputs of a native screen.
    QString connector;
    QString manufacturer;
    QString model;
    QString serialNumber;
    QPointer<QScreen> qscreen;

    bool operator==(const ScreenInfo& other) const;
};

class Screens : public QObject {
    Q_OBJECT
public:
    virtual QList<ScreenInfo> screens() const = 0;
    std::optional<ScreenInfo> mainScreen() const;
    std::optional<ScreenInfo> screen(const QString& uuid) const;   // case-insensitive

    // Model coordinates (points, y up from the main screen's bottom) to Qt's
    // global coordinates (y down from the main screen's top), and back.
    QRect toQt(const QRectF& frame) const;
    QRectF fromQt(const QRectF& rect) const;
    QPointF pointToQt(const QPointF& point) const;
    QPointF pointFromQt(const QPointF& point) const;
    // The bounding box of every screen, model coordinates.
    QRectF bounds() const;

    static std::unique_ptr<Screens> create(Platform::Mode mode);

signals:
    // Screens were added, removed or changed.
    void screenParametersChanged();

protected:
    double mainHeight() const;
};

class SimulatedScreens final : public Screens {
    Q_OBJECT
public:
    SimulatedScreens();
    QList<ScreenInfo> screens() const override { return m_screens; }
    void setScreens(const QList<ScreenInfo>& screens);

    // Parses the simulator's screen description; returns nullopt (and an error
    // text naming the screen's index and field) for malformed or absurd input.
    static std::optional<QList<ScreenInfo>> parse(const QByteArray& json, QString* error = nullptr);
    static QList<ScreenInfo> defaultScreens();
    // The farthest a frame's origin may lie from the main screen's, and its largest size, in points.
    static constexpr double maxExtent = 100000;

private:
    QList<ScreenInfo> m_screens;
};

class NativeScreens final : public Screens {
    Q_OBJECT
public:
    NativeScreens();
    QList<ScreenInfo> screens() const override;

private:
    void watch(QScreen* screen);
    QString displayUUID(const QScreen& screen) const;
    mutable QHash<QString, QString> m_uuidByConnector;
};
