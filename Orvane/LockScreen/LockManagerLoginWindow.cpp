// What the login window shows below its clock: its preferences, read through
// the login window's reader, and the number of user accounts it lists.
#include "Orvane/LockScreen/LockManager.h"

#include "Orvane/Settings/SettingsStore.h"
#include "Platform/LoginWindow/LoginWindow.h"
#include "Platform/UserAccounts/UserAccounts.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>

// Login window preferences arrive as property-list text from an outside reader, are parsed into a
// QVariant tree and end up as the model's clock, message and avatar flags. A refresh starts the
// reader against a time-out, and whichever settles first posts the result to the scheduler, where
// it is applied. Applying it also starts the account count, because one preference adds an entry
// to that number. The count runs in the background and posts its result back. A failed fetch or
// parse leaves the earlier values standing.
Q_DECLARE_LOGGING_CATEGORY(lcLock)

namespace {
// The reader's one completion: whichever of its end, the time-out or a failed
// start comes first completes; the others find it done.
struct ResumeState {
    // Guards hasResumed and reader. The timeout handle is not under it: it is stored before the
    // reader starts and cancelled in the posted completion.
    std::mutex lock;
    bool hasResumed = false;
    std::shared_ptr<LoginWindow::Reader> reader;
    TaskHandle timeout;
};

// Gives nothing for malformed UTF-8. The Stateless flag makes a sequence cut off at the end of the
// bytes count as an error instead of being kept for a next call.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens as the result becomes a QString, so hasError() has an answer only
    // after this line.
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Whether the whole text reads as a number in the C locale, and which.
std::optional<double> wholeNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod skips leading white space, so " 1" has to be refused here; "1 " is refused below,
    // because parsing stops before its end. The cast matters because isspace is undefined for
    // negative char values.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front()))) return std::nullopt;
    // Made once and kept for the life of the process. With it "1.5" reads as 1.5 even where the
    // user's locale writes a decimal comma.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, c);
    // A text with a NUL inside stops short of its end, and is not a number.
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

// Declared ahead because dictionaries and values read each other recursively. An empty result
// means failure, explained either by *error or by the XML reader's own error.
std::optional<QVariant> readValue(QXmlStreamReader& xml, QString* error);

std::optional<QVariant> readDictionary(QXmlStreamReader& xml, QString* error)
{
    QVariantMap map;
    // This returns false both at the dictionary's end and on broken XML, which is why hasError()
    // is asked after the loop.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            *error = QStringLiteral("expected a key, found <%1>").arg(xml.name());
            return std::nullopt;
        }
        // A child element inside the key raises an XML error; the next read then fails, and
        // parsePropertyList replaces the message set here with the reader's own.
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement()) {
            *error = QStringLiteral("the key \"%1\" has no value").arg(key);
            return std::nullopt;
        }
        auto value = readValue(xml, error);
        if (!value) return std::nullopt;
        // A repeated key replaces the earlier one, so the last value wins.
        map.insert(key, *value);
    }
    if (xml.hasError()) return std::nullopt;
    return QVariant(map);
}

// Reads the element the reader stands on, leaving it at the element's end.
std::optional<QVariant> readValue(QXmlStreamReader& xml, QString* error)
{
    // A view into the reader's storage, so it is compared and quoted only before the reader moves
    // on.
    const auto name = xml.name();
    if (name == QLatin1String("dict")) return readDictionary(xml, error);
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Moves to the closing tag, as the callers' next readNextStartElement() expects to start
        // from there.
        xml.skipCurrentElement();
        return QVariant(value);
    }
    if (name == QLatin1String("string")) return QVariant(xml.readElementText());
    if (name == QLatin1String("integer")) {
        bool ok = false;
        // Surrounding white space is allowed, but an empty text or a number beyond 64 bits fails,
        // and with it the whole document.
        const qlonglong value = xml.readElementText().trimmed().toLongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("an integer that does not read as one");
            return std::nullopt;
        }
        return QVariant(value);
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double value = xml.readElementText().trimmed().toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("a real that does not read as one");
            return std::nullopt;
        }
        return QVariant(value);
    }
    if (name == QLatin1String("array")) {
        QVariantList list;
        while (xml.readNextStartElement()) {
            auto value = readValue(xml, error);
            if (!value) return std::nullopt;
            list.append(*value);
        }
        if (xml.hasError()) return std::nullopt;
        return QVariant(list);
    }
    // Dates, data and anything else are kept as text of no switch's kind.
    if (name == QLatin1String("date") || name == QLatin1String("data")) {
        // A QByteArray falls to the default case of preferenceBool, so a data element holding "1"
        // does not count as a switch that is on.
        return QVariant::fromValue(xml.readElementText().toUtf8());
    }
    *error = QStringLiteral("unknown element <%1>").arg(name);
    return std::nullopt;
}
}

// Returns the single value inside the plist element, or nothing with the reason in *error. The
// error pointer may be null and is written only on failure.
std::optional<QVariant> LockManager::parsePropertyList(const QByteArray& text, QString* error)
{
    QXmlStreamReader xml(text);
    QString reason;
    std::optional<QVariant> top;
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("plist")) {
            reason = QStringLiteral("the document is not a property list");
        } else if (!xml.readNextStartElement()) {
            reason = QStringLiteral("the property list holds no value");
        } else {
            top = readValue(xml, &reason);
            // Nothing but the end of the list may follow its one value.
            if (top && xml.readNextStartElement()) {
                reason = QStringLiteral("the property list holds more than one value");
                top.reset();
            }
        }
    }
    // An XML error outranks a value already read, so a document that breaks off after its value is
    // discarded whole.
    if (xml.hasError()) {
        reason = xml.errorString();
        top.reset();
    } else if (!top && reason.isEmpty()) {
        reason = QStringLiteral("the document is empty");
    }
    if (!top && error) *error = reason;
    return top;
}

// Three answers: on, off, or nothing for a value that is absent or cannot be read as a switch.
// Callers choose their own default for the last.
std::optional<bool> LockManager::preferenceBool(const QVariant& value)
{
    if (!value.isValid()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toLongLong() != 0 || value.toULongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Numbers are tried first: "1" is true and "0.0" is false. After that only the exact
        // lower-case words count, so "True" gives nothing.
        if (const auto number = wholeNumber(text)) return *number != 0.0;
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Calls done once, with the text, or with nothing on a time-out, a failed start or output that is
// not UTF-8. Each path sets hasResumed under the lock before completing, so a later one returns
// without effect.
void LockManager::fetchLoginPreferences(std::function<void(std::optional<QString>)> done)
{
    auto state = std::make_shared<ResumeState>();
    auto& scheduler = m_scheduler;
    // Completes on the main thread, once.
    auto complete = [&scheduler, state, done](std::optional<QString> text) {
        scheduler.post([state, done, text = std::move(text)] {
            state->timeout.cancel();
            done(text);
        });
    };
    // Armed before the reader starts, so that even a very quick completion finds a handle to
    // cancel.
    state->timeout = m_scheduler.after(loginPreferencesTimeout, [state, complete] {
        std::shared_ptr<LoginWindow::Reader> reader;
        {
            std::lock_guard lock(state->lock);
            if (state->hasResumed) return;
            state->hasResumed = true;
            reader = state->reader;
        }
        // Outside the lock: the reader's end takes it too.
        if (reader && reader->isRunning()) reader->terminate();
        complete(std::nullopt);
    });
    auto reader = m_services.loginWindow.startPreferencesReader([state, complete](const QByteArray& output) {
        std::optional<QString> text;
        {
            std::lock_guard lock(state->lock);
            if (state->hasResumed) return;
            state->hasResumed = true;
            text = decodeUtf8(output);
        }
        complete(std::move(text));
    });
    // Taken only after the start has returned, since the end callback takes the same non-recursive
    // mutex and may run before then.
    std::lock_guard lock(state->lock);
    if (!reader) {
        if (state->hasResumed) return;
        state->hasResumed = true;
        complete(std::nullopt);
        return;
    }
    // Kept so that the time-out can terminate a reader that is still running.
    state->reader = std::move(reader);
}

void LockManager::refreshLoginPreferences()
{
    // The model may be destroyed while the reader runs; the QPointer is then null and the answer
    // is dropped.
    fetchLoginPreferences([self = QPointer(this)](std::optional<QString> text) {
        if (self && text) self->applyLoginPreferences(*text);
    });
}

void LockManager::applyLoginPreferences(const QString& text)
{
    QString error;
    const auto top = parsePropertyList(text.toUtf8(), &error);
    if (!top) {
        qCCritical(lcLock, "Failed to parse plist: %s", qPrintable(error));
        return;
    }
    if (top->typeId() != QMetaType::QVariantMap) return;
    const QVariantMap prefs = top->toMap();
    using K = PreferenceKeys;
    // A missing or unreadable clock preference means the clock is shown.
    m_hasClock.set(preferenceBool(prefs.value(QLatin1String(K::clock))).value_or(true));
    const QVariant messageValue = prefs.value(QLatin1String(K::messageText));
    const QString message = messageValue.typeId() == QMetaType::QString ? messageValue.toString() : QString();
    auto messageSwitch = preferenceBool(prefs.value(QLatin1String(K::messageEnabled)));
    if (!messageSwitch)
        messageSwitch = preferenceBool(m_settings.storedValue(QLatin1String(K::messageEnabledFallback)).toVariant());
    // An unset switch differs from false and so counts as on; the message still needs text that is
    // not blank. With no switch stored anywhere, "Hello" shows and "  " does not.
    m_hasMessage.set(messageSwitch != false && !message.trimmed().isEmpty());
    // The avatar is hidden only by an explicit true; an absent preference leaves it shown.
    m_hasAvatar.set(preferenceBool(prefs.value(QLatin1String(K::hidePicture))) != true);
    refreshUserAccountCount(preferenceBool(prefs.value(QLatin1String(K::extraEntry))) == true);
}

// Unreadable or empty records count as one user. Otherwise the result can be 0 when the filters
// leave no record, which refreshUserAccountCount raises to 1.
int LockManager::fetchUserAccountCount(const UserAccounts& accounts)
{
    const auto records = accounts.records();
    if (!records || records->isEmpty()) return 1;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const qint64 first = accounts.firstUserID();
    const QList<qint64> excluded = accounts.excludedIDs();
    int count = 0;
    for (const UserRecord& r : *records) {
        if (!decimal.match(r.uid).hasMatch()) continue;
        bool ok = false;
        const qint64 uid = r.uid.toLongLong(&ok);
        if (!ok || uid < first || excluded.contains(uid)) continue;
        if (r.name.startsWith(QLatin1Char('_'))) continue;
        // A substring test, so "/usr/bin/false" and "/sbin/nologin" both exclude the account.
        if (r.shell.contains(QLatin1String("false")) || r.shell.contains(QLatin1String("nologin"))) continue;
        ++count;
    }
    return count;
}

void LockManager::refreshUserAccountCount(bool adding)
{
    // The job takes references to the services instead of using the model, so both must outlive
    // it; the model is touched only in the posted step, after the QPointer check.
    const UserAccounts& accounts = m_services.accounts;
    auto& scheduler = m_scheduler;
    m_services.runInBackground([&accounts, &scheduler, self = QPointer(this), adding] {
        const int count = fetchUserAccountCount(accounts) + (adding ? 1 : 0);
        scheduler.post([self, count] {
            // The extra entry is added before the floor: no accounts with it give 1, two accounts
            // with it give 3.
            if (self) self->m_userAccountCount.set(std::max(1, count));
        });
    });
}
