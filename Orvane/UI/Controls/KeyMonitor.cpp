#include "Orvane/UI/Controls/KeyMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {
int g_installed = 0;
}

KeyMonitor::~KeyMonitor() { remove(); }

int KeyMonitor::installedCount() { return g_installed; }

void KeyMonitor::setSwallowedKeys(const QList<int>& keys)
{
    if (keys == m_swallowedKeys) return;
    m_swallowedKeys = keys;
    emit swallowedKeysChanged();
}

void KeyMonitor::setDocumentWindowKeys(bool on)
{
    if (on == m_documentWindowKeys) return;
    m_documentWindowKeys = on;
    emit documentWindowKeysChanged();
}

void KeyMonitor::install()
{
    if (m_installed || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
    ++g_installed;
    emit installedChanged();
}

void KeyMonitor::remove()
{
    if (!m_installed) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    --g_installed;
    emit installedChanged();
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first, then its items: watch it only there,
    // so that each press is seen once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_swallowedKeys.contains(key->key())) {
        emit keyPressed(key->key(), int(key->modifiers()));
        return true;
    }
    if (m_documentWindowKeys) {
        QWindow* focused = QGuiApplication::focusWindow();
        if (focused && focused->property("orvaneDocumentWindow").toBool() && key->key() == Qt::Key_W
            && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return false;
}
