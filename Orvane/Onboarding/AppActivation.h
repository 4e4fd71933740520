#pragma once

#include <QObject>

// Tells when this application becomes the active one again. Natively that is
// the application state turning active; on the simulated workspace it is our
// own identifier becoming frontmost (what ActivateApplication does).
class AppActivation : public QObject {
    Q_OBJECT
public:
    explicit AppActivation(QObject* parent = nullptr);

signals:
    void didBecomeActive();
};
