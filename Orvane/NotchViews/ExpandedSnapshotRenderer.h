#pragma once

#include "Orvane/NotchViews/SnapshotRenderer.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class Scheduler;

// Draws the expanded view's calendar or control strip into an image with the
// scene graph: the content is made under `host` (kept out of sight by its user),
// grabbed at the image's pixel size, and thrown away. The grab answers on a later
// frame; when it cannot run (no window, a hidden window) the answer is a null image.
class ExpandedSnapshotRenderer : public QObject, public SnapshotRenderer {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* host READ host WRITE setHost NOTIFY hostChanged)
    // Made with the property `compactMode` (the duo layout) and sized to the image.
    Q_PROPERTY(QQmlComponent* calendarContent MEMBER m_calendarContent NOTIFY contentChanged)
    Q_PROPERTY(QQmlComponent* controlStripContent MEMBER m_controlStripContent NOTIFY contentChanged)
public:
    explicit ExpandedSnapshotRenderer(QObject* parent = nullptr);
    ~ExpandedSnapshotRenderer() override;

    QQuickItem* host() const { return m_host; }
    void setHost(QQuickItem* host);

    void render(Content content, QSizeF size, double scale, bool isDuo, std::function<void(QImage)> done) override;

signals:
    void hostChanged();
    void contentChanged();

private:
    void fail(const char* reason, QQuickItem* item, std::function<void(QImage)> done);

    QPointer<QQuickItem> m_host;
    QPointer<QQmlComponent> m_calendarContent;
    QPointer<QQmlComponent> m_controlStripContent;
    QList<QPointer<QQuickItem>> m_inFlight;
};
