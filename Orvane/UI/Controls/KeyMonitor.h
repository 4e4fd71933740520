#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QWindow;

// An application-wide key-down monitor for a control, installed and removed by
// the control as its state says (at most one per monitor). It sees every key
// press of the application before the focused item does.
//   arrows: the keys in `swallowedKeys` are reported through `keyPressed` and
//     go no further; every other key passes untouched.
//   document windows: in a window flagged as a document window (the window's
//     property "orvaneDocumentWindow"), Ctrl+W goes no further; other keys pass
//     once, as they are. No window of the application is flagged so today.
class KeyMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool installed READ isInstalled NOTIFY installedChanged)
    Q_PROPERTY(QList<int> swallowedKeys READ swallowedKeys WRITE setSwallowedKeys NOTIFY swallowedKeysChanged)
    Q_PROPERTY(bool documentWindowKeys READ documentWindowKeys WRITE setDocumentWindowKeys NOTIFY documentWindowKeysChanged)
public:
    explicit KeyMonitor(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyMonitor() override;

    bool isInstalled() const { return m_installed; }
    QList<int> swallowedKeys() const { return m_swallowedKeys; }
    void setSwallowedKeys(const QList<int>& keys);
    bool documentWindowKeys() const { return m_documentWindowKeys; }
    void setDocumentWindowKeys(bool on);

    Q_INVOKABLE void install();
    Q_INVOKABLE void remove();

    // How many monitors are installed in the process (for tests).
    static int installedCount();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void installedChanged();
    void swallowedKeysChanged();
    void documentWindowKeysChanged();
    void keyPressed(int key, int modifiers);

private:
    bool m_installed = false;
    QList<int> m_swallowedKeys;
    bool m_documentWindowKeys = false;
};
