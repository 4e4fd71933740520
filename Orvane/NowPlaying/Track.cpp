/*
 * Shortens a title by its bracketed text, falling back to the trimmed full title.
 */
#include "Orvane/NowPlaying/Track.h"

#include "Orvane/Settings/TextFormatting.h"

QString Track::titleWithoutExtras() const
{
    const QString stripped = TextFormatting::removingBracketedText(title).trimmed();
    return stripped.isEmpty() ? title.trimmed() : stripped;
}
