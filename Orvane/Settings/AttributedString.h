#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QAction;

// A text with fonts over ranges of it, as menu item titles carry them.
struct AttributedString {
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        QFont font;
        bool operator==(const Run&) const = default;
    };
    QString text;
    QList<Run> runs;   // characters outside every run have no font of their own

    // The font at the first character when one font spans the whole text;
    // nullopt for an empty text or a text set in more than one font.
    std::optional<QFont> fontCoveringWholeString() const;
    // That font, or the system font at its usual size.
    QFont font() const;
    // A copy set entirely in font() at the given point size.
    AttributedString resizingFont(double pointSize) const;
    // Shows the text and its covering font on a menu item.
    void applyTo(QAction& action) const;

    bool operator==(const AttributedString&) const = default;
};
