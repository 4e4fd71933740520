#pragma once

#include "Orvane/NotchViews/SnapshotRenderer.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Scheduler;

// Draws the expanded view's calendar or control strip into an image with the
// scene graph: the content is made under `host` (kept out of sight by its user),
// grabbed at the image's pixel size, and thrown away. The grab answers on a later
// frame; when it cannot run (no window, a hidden window) the answer is a null image.
// Each content is named by the address of its QML file and loaded with its first
// picture, so a notch that never draws one never loads its views.
class ExpandedSnapshotRenderer : public QObject, public SnapshotRenderer {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* host READ host WRITE setHost NOTIFY hostChanged)
    // Made with the property `compactMode` (the duo layout) and the properties of
    // `contentProperties`, and sized to the image.
    Q_PROPERTY(QUrl calendarContent READ calendarContent WRITE setCalendarContent NOTIFY contentChanged)
    Q_PROPERTY(QUrl controlStripContent READ controlStripContent WRITE setControlStripContent NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap contentProperties MEMBER m_contentProperties NOTIFY contentChanged)
public:
    explicit ExpandedSnapshotRenderer(QObject* parent = nullptr);
    ~ExpandedSnapshotRenderer() override;

    QQuickItem* host() const { return m_host; }
    void setHost(QQuickItem* host);
    QUrl calendarContent() const { return m_calendarContent; }
    void setCalendarContent(const QUrl& url);
    QUrl controlStripContent() const { return m_controlStripContent; }
    void setControlStripContent(const QUrl& url);

    void render(Content content, QSizeF size, double scale, bool isDuo, std::function<void(QImage)> done) override;

signals:
    void hostChanged();
    void contentChanged();

private:
    void fail(const char* reason, QQuickItem* item, std::function<void(QImage)> done);
    QQmlComponent* component(Content content);

    QPointer<QQuickItem> m_host;
    QUrl m_calendarContent;
    QUrl m_controlStripContent;
    QVariantMap m_contentProperties;
    // Loaded with the first picture of each.
    QPointer<QQmlComponent> m_calendarComponent;
    QPointer<QQmlComponent> m_controlStripComponent;
    QList<QPointer<QQuickItem>> m_inFlight;
};
