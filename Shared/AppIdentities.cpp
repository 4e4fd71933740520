#include "Shared/AppIdentities.h"

#include <utility>

namespace {
struct Row {
    QStringList linuxIds;
    QString identifier;
};

const QList<Row>& table()
{
    static const QList<Row> rows{
        {{"org.gnome.Music", "GnomeMusic"}, "com.apple.Music"},
        {{"spotify", "com.spotify.Client"}, "com.spotify.client"},
        {{"google-chrome", "chromium", "com.google.Chrome"}, "com.google.Chrome"},
        // The messaging and meeting applications whose reports the model ignores.
        {{"org.telegram.desktop", "telegram-desktop"}, "ru.keepcoder.Telegram"},
        {{"signal-desktop", "org.signal.Signal"}, "org.whispersystems.signal-desktop"},
        {{"discord", "com.discordapp.Discord"}, "com.hnc.Discord"},
        {{"whatsapp-desktop", "io.github.mimbrero.WhatsAppDesktop"}, "net.whatsapp.WhatsApp"},
        {{"slack", "com.slack.Slack"}, "com.tinyspeck.slackmacgap"},
        {{"teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux"}, "com.microsoft.teams2"},
        {{"Zoom", "zoom", "us.zoom.Zoom"}, "us.zoom.xos"},
        {{"wechat", "com.tencent.WeChat"}, "com.tencent.xinWeChat"},
        {{"viber", "com.viber.Viber"}, "com.viber.osx"},
    };
    return rows;
}
}

namespace AppIdentities {
QString fromLinux(const QString& linuxIdentifier)
{
    for (const Row& row : table())
        if (row.linuxIds.contains(linuxIdentifier)) return row.identifier;
    return linuxIdentifier;
}

QStringList linuxIdentifiers(const QString& identifier)
{
    for (const Row& row : table())
        if (row.identifier == identifier) return row.linuxIds;
    return {identifier};
}
}
