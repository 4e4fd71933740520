#pragma once

// Registers the types of the Orvane QML module (call once before loading QML).
void registerOrvaneQmlTypes();
