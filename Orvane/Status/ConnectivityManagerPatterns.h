#pragma once

#include "Orvane/Status/ConnectivityManager.h"

#include <QRegularExpression>

// The patterns that take a route's fields out of one routing-log line, e.g.
// "OutputContext observed added OutputDevice type: AirPlay; subtype: HomePod;
// model: AudioAccessory5,1; primaryUID: 1A2B; uniqueIdentifier: 1A2B-0;
// name: Kitchen; group: G1; airPlayGroup: G1; configuredClusterSize: 2".
// Each captures its field as group 1. Compiled once per service.
struct ConnectivityManager::Patterns {
    // A route line is never longer; the rest of a longer one is not read.
    static constexpr int longestLine = 8 * 1024;
    // Both appear in every line that describes an output route.
    static constexpr const char* contextMarker = "OutputContext";
    static constexpr const char* deviceMarker = "OutputDevice";

    // The model also shows inside an AirPlay device's model uid ("AudioAccessory6,1 ...").
    QRegularExpression model{QStringLiteral(R"(((?<=\bmodel: )[^;\s]+|AudioAccessory\d+,\d+))")};
    QRegularExpression name{QStringLiteral(R"((?:^|[\s;])name: ([^;]*?)\s*(?:;|$))")};
    QRegularExpression group{QStringLiteral(R"((?:^|[\s;])group: ([^;\s]+))")};
    QRegularExpression airPlayGroup{QStringLiteral(R"((?:^|[\s;])airPlayGroup: ([^;\s]+))")};
    QRegularExpression subtype{QStringLiteral(R"((?:^|[\s;])subtype: ([^;]*?)\s*(?:;|$))")};
    // "type:" on its own, not the end of "subtype:".
    QRegularExpression type{QStringLiteral(R"((?:^|[\s;])type: ([^;]*?)\s*(?:;|$))")};
    QRegularExpression primaryUID{QStringLiteral(R"((?:^|[\s;])primaryUID: ([^;\s]*))")};
    QRegularExpression uniqueIdentifier{QStringLiteral(R"((?:^|[\s;])uniqueIdentifier: ([^;\s]*))")};
    QRegularExpression clusterSize{QStringLiteral(R"((?:^|[\s;])configuredClusterSize: ([+-]?\d+)(?![^;\s]))")};

    Patterns()
    {
        for (auto* p : {&model, &name, &group, &airPlayGroup, &subtype, &type, &primaryUID, &uniqueIdentifier, &clusterSize})
            if (!p->isValid()) qFatal("route pattern does not compile: %s", qPrintable(p->errorString()));
    }
};
