#include "Orvane/App/QmlTypes.h"

extern void qml_register_types_Orvane();

void registerOrvaneQmlTypes()
{
    static bool done = false;
    if (done) return;
    done = true;
    qml_register_types_Orvane();
}
