#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

// The active stand-ins for the platform services. Each service interface
// declares `static std::unique_ptr<Service> create(Platform::Mode)`, which picks
// its native or simulated implementation; the registry makes each on first use.
class Platform {
public:
    enum class Mode { native, simulated };

    static Platform& current();
    // Replaces the registry (tests build a fresh simulated one per case).
    static void reset(Mode mode);
    // Runs once, at the next reset, while the services it replaces still stand: an
    // object made from them lets them go there.
    static void beforeNextReset(std::function<void()> hook);

    Mode mode() const { return m_mode; }
    bool isSimulated() const { return m_mode == Mode::simulated; }

    template <class Service>
    Service& get()
    {
        auto it = m_services.find(std::type_index(typeid(Service)));
        if (it == m_services.end()) {
            std::shared_ptr<Service> made(Service::create(m_mode).release(), &Platform::release<Service>);
            it = m_services.emplace(std::type_index(typeid(Service)), std::static_pointer_cast<void>(made)).first;
        }
        return *static_cast<Service*>(it->second.get());
    }

    // The service with a share in it: a job on another thread keeps it alive past a reset.
    template <class Service>
    std::shared_ptr<Service> share()
    {
        get<Service>();
        return std::static_pointer_cast<Service>(m_services.at(std::type_index(typeid(Service))));
    }

    template <class Service>
    void set(std::unique_ptr<Service> service)
    {
        m_services[std::type_index(typeid(Service))] = std::shared_ptr<void>(std::shared_ptr<Service>(std::move(service)));
    }

    explicit Platform(Mode mode) : m_mode(mode) {}

private:
    // The last share may go on a worker thread: a QObject goes on its own thread.
    template <class Service>
    static void release(Service* service)
    {
        if constexpr (std::is_base_of_v<QObject, Service>) {
            if (service && service->thread() != QThread::currentThread()) {
                service->deleteLater();
                return;
            }
        }
        delete service;
    }

    Mode m_mode;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
};

// Where the application keeps its files. ORVANE_HOME moves every one of them
// under one folder, so tests never touch the user's real files.
namespace Paths {
QString home();            // ORVANE_HOME or the user's home folder
QString configDir();       // ~/.config
QString dataDir();         // ~/.local/share/Orvane
QString cacheDir();        // ~/.cache/Orvane
QString autostartDir();    // ~/.config/autostart
QString dbusServicesDir(); // ~/.local/share/dbus-1/services
}
