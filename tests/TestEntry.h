#pragma once

// The tests of one folder share a program (see cmake/OrvaneTargets.cmake): included before
// each test's own source, this makes QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN
// define the test's entry, orvaneTestEntry_<test class>, in place of main, so the tests
// of a program can compile as one unit. The program's main runs the entry the test
// command names. The body is Qt's own.
#include <QtTest/qtest.h>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
int orvaneTestEntry_##TestObject(int argc, char *argv[]) \
{ \
    TESTLIB_SELFCOVERAGE_START(#TestObject) \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
    __VA_ARGS__ \
    TestObject tc; \
    QTEST_SET_MAIN_SOURCE_PATH \
    return QTest::qExec(&tc, argc, argv); \
}
