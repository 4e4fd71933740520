#include "Orvane/App/AppMain.h"

#include "Orvane/App/SimulatorHooks.h"
#include "Runtime/Scheduler.h"

AppMain::AppMain()
{
    Scheduler::main().post([] { SimulatorHooks::markLaunched(); });
}
