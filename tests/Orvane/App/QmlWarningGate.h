#pragma once

class QQmlEngine;

// Turns a QML fault of our own files (QmlFaults) that an engine reports into a failure of
// the test function that is running. A fault outside every test function fails the run:
// `finish` turns the runner's result into a failing one and says why.
//
// Linked into every test that may load QML: it watches the application's engine from the
// start; a runner with engines of its own watches each of them.
namespace QmlWarningGate {
void watch(QQmlEngine& engine);
int finish(int result);
}
