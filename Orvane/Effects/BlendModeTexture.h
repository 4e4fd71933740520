#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Draws the texture of `source` (a layer or a ShaderEffectSource) over what is
// behind it with the blend state of `blendMode`: "plusLighter" adds the colours;
// "plusDarker" multiplies them, because the pipeline state of Qt 6.4 has no
// subtracting blend operation. Any other mode draws source-over.
class BlendModeTexture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString blendMode READ blendMode WRITE setBlendMode NOTIFY blendModeChanged)
public:
    enum class Mode { sourceOver, plusLighter, plusDarker };

    explicit BlendModeTexture(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);
    QString blendMode() const { return m_blendMode; }
    void setBlendMode(const QString& mode);
    static Mode modeNamed(const QString& name);

signals:
    void sourceChanged();
    void blendModeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QPointer<QQuickItem> m_source;
    QString m_blendMode = QStringLiteral("normal");
    bool m_watchingProvider = false;
};
