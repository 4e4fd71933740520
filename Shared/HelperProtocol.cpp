#include "Shared/HelperProtocol.h"
