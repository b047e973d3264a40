#pragma once
// One script constant of a package: static read-only data, one table per package.

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct ScriptAPIConstant
{
    enum Type : uint32_t { kTypeNumber = 1, kTypeString = 2 };

    union Value
    {
        float           fNumber;
        const char     *pString;
    };

    const char         *pName;
    uint32_t            iType;                  // a Type
    Value               uValue;
    uint32_t            bHidden;                // 1: left out of the documentation
};

}} // namespace Corvane::EngineCore
