#pragma once

// The simulator's handles on the calendar widget's surroundings: the default
// calendar application, the held modifier keys, and what was launched.
void installCalendarViewSimulator();
