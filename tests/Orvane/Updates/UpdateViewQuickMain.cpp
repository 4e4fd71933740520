// Runs the update and About views' tests (tst_*.qml under views/) with the
// application's QML module and strings, on virtual time, with the shared
// updater offering a release the test chooses.
#include "Orvane/App/QmlWarningGate.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Orvane/Updates/UpdateViewModel.h"
#include "../UI/QuickTestClock.h"

#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class UpdateViewTestHelper : public QuickTestClock {
    Q_OBJECT
public:
    using QuickTestClock::QuickTestClock;

    // The shared updater offers 9.0.0 with three sections; `none` clears the offer.
    Q_INVOKABLE void offer(bool none = false)
    {
        auto& updates = UpdateManager::shared();
        updates.isNetworkSatisfied = true;
        updates.setUpdateState(UpdateManager::UpdateAvailability::notChecked);
        updates.setReleaseFetch([none](const UpdateManager::FetchResult& done) {
            if (none) {
                done(std::nullopt, QStringLiteral("The update service did not answer in time."));
                return;
            }
            const QByteArray body = R"({"id":1,"tag_name":"9.0.0","name":"Orvane","published_at":"2026-01-01","assets":[],"sections":[)"
                R"({"marker":"\ud83d\udce3","items":["Restart after installing.","<img src=x> <b>bold</b>"]},)"
                R"({"marker":"\u2728","items":["A calmer notch that does many new things across several lines of text in the card."]},)"
                R"({"marker":"\ud83d\udc1e","items":["Fixed a crash."]}]})";
            done(UpdateManager::Release::decode(body, nullptr), {});
        });
        updates.checkForUpdates();
        runPending();
    }
    Q_INVOKABLE void setLayout(QObject* model, bool installing, bool restart)
    {
        auto* view = qobject_cast<UpdateViewModel*>(model);
        if (!view) return;
        if (restart) UpdateManager::shared().setUpdateState(UpdateManager::UpdateAvailability::readyToRestart);
        view->setInstalling(installing);
        view->setShowsRestartState(restart);
    }
    Q_INVOKABLE void leaveRestart() { UpdateManager::shared().setUpdateState(UpdateManager::UpdateAvailability::available); }
    // Moves the main clock on at once, without frames between: what a stopped
    // process finds when it runs again.
    Q_INVOKABLE void jump(double seconds) { m_scheduler->advance(seconds); }
};


int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuickTestSetup setup([](VirtualAnimationDriver* driver, ManualScheduler* scheduler) -> QuickTestClock* {
        return new UpdateViewTestHelper(driver, scheduler);
    }, QuickTestSetup::Strings::installed);
    return QmlWarningGate::finish(quick_test_main_with_setup(argc, argv, "OrvaneUpdates", nullptr, &setup));
}

#include "UpdateViewQuickMain.moc"
