#pragma once

#include "Orvane/Effects/MaterialLuminanceAggregator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The outline's subscription to a display's backdrop luminance: registered with
// one aggregator at a time, it holds the value the aggregator last pushed and
// tells its readers only when that value really changed.
class NotchContrastOutlineLuminanceState : public QObject, public MaterialBackdropObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(MaterialBackdropObserver)
    // A number from 0 (black) to 1, or null while nothing is measured.
    Q_PROPERTY(QVariant luminance READ luminanceValue NOTIFY luminanceChanged)
public:
    explicit NotchContrastOutlineLuminanceState(QObject* parent = nullptr) : QObject(parent) {}
    ~NotchContrastOutlineLuminanceState() override;

    // Moves the registration to `aggregator` (nothing happens when it is the held one).
    Q_INVOKABLE void attach(QObject* aggregator);
    Q_INVOKABLE void detach();

    MaterialLuminanceAggregator* aggregator() const { return m_aggregator; }
    std::optional<float> luminance() const override { return m_luminance; }
    void setLuminance(std::optional<float> luminance) override;
    QVariant luminanceValue() const;

signals:
    void luminanceChanged();

private:
    QPointer<MaterialLuminanceAggregator> m_aggregator;
    std::optional<float> m_luminance;
};
