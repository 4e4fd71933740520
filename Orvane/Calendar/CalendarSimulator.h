#pragma once

// Registers the simulator's SetCalendarStore, SetCalendarEvents, SetCalendarEventsFile,
// RequestCalendarAccess and SetTravelTime, and the State keys "calendar" and "openedUrls".
void installCalendarSimulator();
