#include "Shared/HelperProtocol.h"

namespace HelperProtocol {
const Method* method(std::string_view name)
{
    for (const Method& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}
}
