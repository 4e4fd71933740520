#pragma once

#include "Shared/HelperProtocol.h"

#include <QObject>
#include <QStringList>

class ClientProtocol;

// The application's end of the helper link as the model sees it: the helper's
// methods, the callbacks it delivers to one ClientProtocol object, and what the
// simulator's State shows of it.
class HelperLink : public QObject, public HelperProtocolProxy {
    Q_OBJECT
public:
    using QObject::QObject;

    // Where the helper's ClientProtocol calls go (the XPC manager).
    void setClient(ClientProtocol* client) { m_client = client; }
    ClientProtocol* client() const { return m_client; }

    // A trusted helper answers now.
    virtual bool isOwnerVerified() const = 0;
    // The names of the last 20 requests sent, oldest first.
    QStringList requests() const { return m_requests; }

signals:
    // The helper's name got a new trusted owner (a first start or a restart):
    // it knows nothing of this application's observation any more.
    void ownerChanged();

protected:
    void record(const QString& method)
    {
        m_requests.append(method);
        while (m_requests.size() > 20) m_requests.removeFirst();
    }

private:
    ClientProtocol* m_client = nullptr;
    QStringList m_requests;
};
