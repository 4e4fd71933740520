/*
 * Gives the calendar records their equality, text and colour rules, and turns them into the maps
 * the views read. A calendar's own colour goes through calendarColor, which settles on a palette
 * asset, the accent or plain components; resolvedColor later turns that choice into a drawable
 * colour, for the signature and for the maps alike. Titles are handled by user-perceived
 * character, not by UTF-16 unit. The toVariant overloads nest, sections converting their events
 * and events their calendar. No state is kept here, but assets and the accent are read from the
 * shared Palette.
 */
#include "Orvane/Calendar/CalendarRecords.h"

#include "Orvane/Settings/Palette.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace CalendarRecords {

namespace {

bool sameText(const QString& a, const QString& b)
{
    // The plain comparison comes first, so only texts that differ pay for normalising. An "é"
    // stored as one code point equals "e" followed by a combining accent.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Absent equals absent, but absent and empty text differ. Once presence agrees, testing a
    // alone is enough before both are dereferenced.
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

// Dates are equal when they are the same instant and carry the same zone rules.
bool sameDate(const QDateTime& a, const QDateTime& b) { return a == b; }

bool sameDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || sameDate(*a, *b);
}

// One palette colour with two separate targets: 0-255 components and fractions. The fractions are
// not the integers converted (the first row's green is 56, about 0.22, against 0.16), so a colour
// may match through either set.
struct PaletteRow {
    int r, g, b;
    double rf, gf, bf;
    const char* asset;
};

constexpr PaletteRow paletteRows[] = {
    {255, 56, 60, 1.0, 0.16, 0.41, "OrvaneRoseColor"},
    {255, 141, 40, 1.0, 0.58, 0.0, "OrvaneCoralColor"},
    {255, 204, 0, 1.0, 0.8, 0.0, "OrvaneAmberBrighterColor"},
    {131, 215, 84, 0.39, 0.85, 0.22, "OrvaneEmeraldColor"},
    {0, 136, 255, 0.11, 0.68, 0.97, "OrvaneSkyColor"},
    {203, 48, 224, 0.8, 0.45, 0.88, "OrvanePinkColor"},
    {172, 127, 94, 0.64, 0.52, 0.37, "OrvaneApricotColor"},
    {130, 149, 175, 0.51, 0.58, 0.69, "OrvaneSlateColor"},
};

// Rounds to the nearest step, so 0.5 gives 128; truncating would shift components by one against
// the integer limits in calendarColor.
int byte(double fraction) { return int(std::lround(fraction * 255.0)); }

}   // namespace

bool CalendarColor::operator==(const CalendarColor& other) const
{
    // Only the field that the kind uses is compared. For rgb, QColor also compares the colour
    // model, which works because CalendarColor::components converts to RGB first.
    if (kind != other.kind) return false;
    switch (kind) {
    case Kind::asset: return assetName == other.assetName;
    case Kind::accent: return true;
    case Kind::rgb: return rgb == other.rgb;
    }
    return false;
}

QString rawValue(EventMeetingType type)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a type is added.
    switch (type) {
    case EventMeetingType::facetime: return QStringLiteral("FaceTime");
    case EventMeetingType::zoom: return QStringLiteral("Zoom");
    case EventMeetingType::googleMeet: return QStringLiteral("Google Meet");
    case EventMeetingType::teams: return QStringLiteral("Microsoft Teams");
    case EventMeetingType::webex: return QStringLiteral("Webex");
    }
    return {};
}

std::optional<EventMeetingType> meetingTypeFromRawValue(const QString& text)
{
    // Inverts rawValue by trying each type, so the match is exact: "Zoom" is found, "zoom" is not.
    // A new type must join this list too, and no switch warning will show that it is absent.
    for (auto type : {EventMeetingType::facetime, EventMeetingType::zoom, EventMeetingType::googleMeet,
                      EventMeetingType::teams, EventMeetingType::webex})
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

QString caseName(EventMeetingType type)
{
    switch (type) {
    case EventMeetingType::facetime: return QStringLiteral("facetime");
    case EventMeetingType::zoom: return QStringLiteral("zoom");
    case EventMeetingType::googleMeet: return QStringLiteral("googleMeet");
    case EventMeetingType::teams: return QStringLiteral("teams");
    case EventMeetingType::webex: return QStringLiteral("webex");
    }
    return {};
}

bool EventModel::operator==(const EventModel& o) const
{
    // Fields are listed by hand because a defaulted operator would compare the texts exactly. A
    // field added to EventModel must be added here, or events differing only in it count as equal.
    return sameText(id, o.id) && type == o.type && calendar == o.calendar && sameText(title, o.title)
        && sameDate(startDate, o.startDate) && sameDate(endDate, o.endDate) && location == o.location
        && meeting == o.meeting && isDeclined == o.isDeclined && isCancelled == o.isCancelled
        && isAllDay == o.isAllDay && isHoliday == o.isHoliday && isBirthday == o.isBirthday
        && hasRecurrenceRules == o.hasRecurrenceRules && sameText(iCalUID, o.iCalUID)
        && sameText(accountEmail, o.accountEmail) && timeLabelStyle == o.timeLabelStyle
        && sameDate(recurrenceStartDate, o.recurrenceStartDate);
}

// The count covers the whole list even where events are dropped. Take 12 events whose first eight
// belong to calendars A and B, followed by A, C, C, D: the eight, the first C and the D are kept,
// so kept() has 10 and count() is 12.
HiddenEvents::HiddenEvents(const QList<EventModel>& events) : m_count(events.size())
{
    if (events.size() <= keptInOrder) {
        m_kept = events;
        return;
    }
    m_kept = events.mid(0, keptInOrder);
    QSet<QString> calendars;
    // Seeded with the calendars of the first eight, so a later event is kept only if its calendar
    // has not appeared yet.
    for (const auto& event : std::as_const(m_kept)) calendars.insert(event.calendar.id);
    for (qsizetype i = keptInOrder; i < events.size(); ++i) {
        const EventModel& event = events.at(i);
        if (calendars.contains(event.calendar.id)) continue;
        calendars.insert(event.calendar.id);
        m_kept.append(event);
    }
}

HiddenEvents HiddenEvents::fromKept(QList<EventModel> kept, qsizetype count)
{
    HiddenEvents hidden;
    hidden.m_kept = std::move(kept);
    // The count never falls below the number kept: three events with a count of 2 report 3. A
    // caller passing a positive count must also pass at least one event, because first() reads the
    // kept list.
    hidden.m_count = std::max(count, hidden.m_kept.size());
    return hidden;
}

bool containsEmoji(const QString& character)
{
    // Decoded to whole code points first, since most emoji take two UTF-16 units and a lone
    // surrogate has no emoji property. Plain digits carry the Emoji property as well, so "5" gives
    // true here; titleWithoutEmoji needs isNumber to keep them.
    const auto scalars = character.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
        return u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION) || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI);
    });
}

namespace {
// A character counts as a number by its first scalar's numeric type (digits,
// fractions, numerals), so a keycap "1️⃣" stays while "#️⃣" goes.
bool isNumber(const QString& character)
{
    const auto scalars = character.toUcs4();
    // The emptiness test must stay first, as first() needs an element.
    return !scalars.isEmpty() && u_getIntPropertyValue(UChar32(scalars.first()), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

QStringList graphemes(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary closes the piece begun at the previous one, and -1 ends the walk. For "e", a
    // combining accent and "x" the boundaries are 2 and 3, giving two pieces.
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start) result.append(text.mid(start, next - start));
        start = next;
    }
    return result;
}
}   // namespace

QString EventModel::titleWithoutEmoji() const
{
    QString result;
    // Spaces around a removed emoji stay: "🎂 Party" becomes " Party", which shortTitle then trims.
    for (const QString& character : graphemes(title))
        if (!containsEmoji(character) || isNumber(character)) result += character;
    return result;
}

QString EventModel::shortTitle() const
{
    // Trimming follows the emoji removal, which can expose a space at either end. The limit counts
    // graphemes, so a cut cannot split an accented letter: 18 characters stay whole, while 19
    // become the first 18 plus "...".
    const QStringList characters = graphemes(titleWithoutEmoji().trimmed());
    if (characters.size() < 19) return characters.join(QString());
    return characters.mid(0, 18).join(QString()) + QStringLiteral("...");
}

size_t qHash(const CalendarDayIndicator& indicator, size_t seed)
{
    // Hashes just the fields that operator== compares. Adding color would let equal indicators
    // hash differently and break their use in a QSet or QHash.
    return qHashMulti(seed, indicator.id, indicator.colorSignature);
}

double relativeLuminance(double red, double green, double blue)
{
    // Undoes the sRGB encoding before weighting, so inputs must be encoded fractions from 0 to 1.
    // Mid grey at 0.5 gives about 0.21, not 0.5.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// The first rule that fits decides: near-black or near-white, then a palette row, then the lift
// for dark saturated colours, and otherwise the colour as given. Choosing an asset discards the
// given alpha; the last two keep it.
CalendarColor calendarColor(const std::optional<QColor>& given)
{
    if (!given || !given->isValid()) return CalendarColor::accent();
    const QColor rgb = given->toRgb();
    if (!rgb.isValid()) return CalendarColor::accent();
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const int R = byte(r), G = byte(g), B = byte(b);
    const int hi = std::max({R, G, B}), lo = std::min({R, G, B});

    // A spread of at most 12 counts as grey. (10, 14, 18) takes the first asset and (245, 250,
    // 255) the second, while greys in between go on to the rules below.
    if (hi - lo <= 12) {
        if (hi <= 18) return CalendarColor::asset(QStringLiteral("OrvaneStoneColor"));
        if (lo >= 245) return CalendarColor::asset(QStringLiteral("OrvaneStoneBrighterColor"));
    }
    for (const auto& row : paletteRows) {
        // All three components must be within 6 of the same row: (250, 60, 60) is 5, 4 and 0 away
        // from the first row and takes its asset.
        if (std::abs(R - row.r) <= 6 && std::abs(G - row.g) <= 6 && std::abs(B - row.b) <= 6)
            return CalendarColor::asset(QString::fromLatin1(row.asset));
        if (std::abs(r - row.rf) < 0.05 && std::abs(g - row.gf) < 0.05 && std::abs(b - row.bf) < 0.05)
            return CalendarColor::asset(QString::fromLatin1(row.asset));
    }
    const double luminance = relativeLuminance(r, g, b);
    // Navy (0, 0, 128) passes: its luminance is about 0.016 and its relative spread 1. Below, its
    // hue of 0.667 moves to 0.675, its saturation falls from 1 to 0.524 and its brightness rises
    // from 0.502 to 0.65.
    if (hi > 0 && luminance < 0.08 && double(hi - lo) / hi > 0.25) {
        float h = 0, s = 0, v = 0, a = 0;
        rgb.getHsvF(&h, &s, &v, &a);
        double hue = std::max(0.0, double(h));   // an achromatic colour reports -1
        if (hue >= 0.53 && hue <= 0.67) hue += 0.008;
        if (hue >= 1) hue -= 1;
        // Roughly halves the saturation but keeps at least 0.2: 0.3 would give 0.174 and is raised
        // to 0.2.
        const double saturation = std::max(0.2, std::min(0.62, s * 0.5 + 0.024));
        const double brightness = std::max(double(v), 0.65);
        return CalendarColor::components(QColor::fromHsvF(float(hue), float(saturation), float(brightness), a));
    }
    return CalendarColor::components(rgb);
}

QColor resolvedColor(const CalendarColor& color)
{
    // Assets and the accent are looked up on each call, so they follow what the palette gives at
    // that moment; explicit components come back as stored.
    switch (color.kind) {
    case CalendarColor::Kind::asset: return Palette::shared().colorFor(color.assetName, false);
    case CalendarColor::Kind::accent: return Palette::shared().colorFor(QStringLiteral("AccentColor"), false);
    case CalendarColor::Kind::rgb: return color.rgb;
    }
    return {};
}

QString colorSignature(const CalendarColor& color)
{
    // Signing the resolved colour gives an asset and explicit components the same signature when
    // they draw alike. Opaque (255, 0, 128) yields "1000:0:502:1000".
    const QColor extended = resolvedColor(color).toExtendedRgb();
    if (!extended.isValid()) return QStringLiteral("0:0:0:0");
    const auto part = [](double c) { return QString::number(std::lround(c * 1000.0)); };
    return QStringList{part(extended.redF()), part(extended.greenF()), part(extended.blueF()), part(extended.alphaF())}
        .join(QLatin1Char(':'));
}

// What the views read

namespace {
template <class T>
QVariant optionalValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QString typeName(EventType type)
{
    switch (type) {
    case EventType::regular: return QStringLiteral("regular");
    case EventType::holiday: return QStringLiteral("holiday");
    case EventType::birthday: return QStringLiteral("birthday");
    }
    return {};
}

QString styleName(EventModel::TimeLabelStyle style)
{
    switch (style) {
    case EventModel::TimeLabelStyle::range: return QStringLiteral("range");
    case EventModel::TimeLabelStyle::startOnly: return QStringLiteral("startOnly");
    case EventModel::TimeLabelStyle::endsOnly: return QStringLiteral("endsOnly");
    }
    return {};
}

void putColor(QVariantMap& map, const CalendarColor& color)
{
    map.insert(QStringLiteral("color"), resolvedColor(color));
    // The accent also resolves through the palette, yet its name is left empty here, since only
    // Kind::asset carries one.
    map.insert(QStringLiteral("colorAsset"), color.kind == CalendarColor::Kind::asset ? color.assetName : QString());
}
}   // namespace

QVariantMap toVariant(const EventCalendar& calendar)
{
    QVariantMap map{{"id", calendar.id},
                    {"title", calendar.title},
                    {"isHoliday", calendar.isHoliday},
                    {"isBirthday", calendar.isBirthday},
                    {"isSubscription", calendar.isSubscription}};
    putColor(map, calendar.color);
    return map;
}

QVariantMap toVariant(const EventModel& event)
{
    // Both stay null QVariants unless filled below. A location with a title but no coordinates
    // still becomes a map, with null under "coordinates".
    QVariant location, meeting;
    if (event.location) {
        QVariant coordinates;
        if (event.location->coordinates)
            coordinates = QVariantMap{{"latitude", event.location->coordinates->latitude},
                                      {"longitude", event.location->coordinates->longitude}};
        location = QVariantMap{{"title", optionalValue(event.location->title)}, {"coordinates", coordinates}};
    }
    if (event.meeting) {
        // The type goes out twice: "googleMeet" as the case name for "type" and "Google Meet" for
        // "typeName". Both are null when the meeting has no known type.
        meeting = QVariantMap{{"url", optionalValue(event.meeting->url)},
                              {"type", event.meeting->type ? QVariant(caseName(*event.meeting->type)) : QVariant()},
                              {"typeName", event.meeting->type ? QVariant(rawValue(*event.meeting->type)) : QVariant()}};
    }
    return QVariantMap{{"id", event.id},
                       {"type", typeName(event.type)},
                       {"calendar", toVariant(event.calendar)},
                       {"title", event.title},
                       {"titleWithoutEmoji", event.titleWithoutEmoji()},
                       {"shortTitle", event.shortTitle()},
                       {"startDate", event.startDate},
                       {"endDate", event.endDate},
                       {"location", location},
                       {"meeting", meeting},
                       {"isDeclined", event.isDeclined},
                       {"isCancelled", event.isCancelled},
                       {"isAllDay", event.isAllDay},
                       {"isHoliday", event.isHoliday},
                       {"isBirthday", event.isBirthday},
                       {"hasRecurrenceRules", event.hasRecurrenceRules},
                       {"iCalUID", optionalValue(event.iCalUID)},
                       {"accountEmail", optionalValue(event.accountEmail)},
                       {"timeLabelStyle", styleName(event.timeLabelStyle)},
                       {"recurrenceStartDate", optionalValue(event.recurrenceStartDate)}};
}

QVariantMap toVariant(const EventSection& section)
{
    QStringList ids(section.detailEventIDs.begin(), section.detailEventIDs.end());
    // A QSet has no fixed iteration order, so sorting makes equal sections produce the same list.
    ids.sort();
    // The hidden lists carry only the kept events, so the full numbers travel separately; a list
    // of 10 can stand beside a count of 12.
    return QVariantMap{{"date", section.date},
                       {"title", optionalValue(section.title)},
                       {"visibleAllDay", toVariantList(section.visibleAllDay)},
                       {"visibleRegular", toVariantList(section.visibleRegular)},
                       {"hiddenAllDay", toVariantList(section.hiddenAllDay.kept())},
                       {"hiddenRegular", toVariantList(section.hiddenRegular.kept())},
                       {"hiddenAllDayCount", section.hiddenAllDay.count()},
                       {"hiddenRegularCount", section.hiddenRegular.count()},
                       {"detailEventIDs", ids},
                       {"isFirst", section.isFirst},
                       {"consumedBudget", section.consumedBudget},
                       {"totalBudget", section.totalBudget}};
}

QVariantMap toVariant(const CalendarWeekday& weekday)
{
    return QVariantMap{{"id", weekday.id}, {"symbol", weekday.symbol}, {"isWeekend", weekday.isWeekend}};
}

QVariantMap toVariant(const CalendarDayIndicator& indicator)
{
    // The signature is passed on as stored, not recomputed from the colour, so it remains the
    // value that equality and hashing use.
    QVariantMap map{{"id", indicator.id}, {"colorSignature", indicator.colorSignature}};
    putColor(map, indicator.color);
    return map;
}

QVariantMap toVariant(const CalendarDayCell& cell)
{
    // The date and day number are optional independently, and each reads as null when absent; the
    // indicators keep their list order.
    return QVariantMap{{"id", cell.id},
                       {"date", optionalValue(cell.date)},
                       {"dayNumber", optionalValue(cell.dayNumber)},
                       {"isWeekend", cell.isWeekend},
                       {"isToday", cell.isToday},
                       {"isSelected", cell.isSelected},
                       {"eventIndicators", toVariantList(cell.eventIndicators)}};
}

}
