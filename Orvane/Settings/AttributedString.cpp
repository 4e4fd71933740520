#include "Orvane/Settings/AttributedString.h"

#include <QAction>
#include <QFontDatabase>

namespace {
// The font at a character; nullopt where no run covers it. Later runs win, as
// a later attribute assignment overrides an earlier one.
std::optional<QFont> fontAt(const AttributedString& s, qsizetype index)
{
    std::optional<QFont> found;
    for (const auto& run : s.runs)
        if (index >= run.start && index < run.start + run.length) found = run.font;
    return found;
}
}

std::optional<QFont> AttributedString::fontCoveringWholeString() const
{
    if (text.isEmpty()) return std::nullopt;
    const auto first = fontAt(*this, 0);
    if (!first) return std::nullopt;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (fontAt(*this, i) != first) return std::nullopt;
    return first;
}

QFont AttributedString::font() const
{
    if (auto covering = fontCoveringWholeString()) return *covering;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

AttributedString AttributedString::resizingFont(double pointSize) const
{
    QFont resized = font();
    if (pointSize > 0) resized.setPointSizeF(pointSize);
    AttributedString copy;
    copy.text = text;
    if (!text.isEmpty()) copy.runs = {{0, text.size(), resized}};
    return copy;
}

void AttributedString::applyTo(QAction& action) const
{
    action.setText(text);
    if (auto covering = fontCoveringWholeString()) action.setFont(*covering);
}
