#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

void Report( bool bError, const char *pPrefix, const char *pText )
{
    if (bError) Log::ErrorF(kLogScripting, "%s%s", pPrefix ? pPrefix : "", pText);
    else        Log::WarningF(kLogScripting, "%s%s", pPrefix ? pPrefix : "", pText);
}

} // namespace

void ScriptEventArguments::AddMore( const ScriptEventValue &v )
{
    aMore.push_back(v);
    ++iCount;
}

void ScriptEventArguments::Read( lua_State *L, int iFirst, bool bErrors, const char *pPrefix )
{
    using namespace ScriptAPICall;
    const int n = lua_gettop(L);
    for (int i = iFirst < 1 ? 1 : iFirst; i <= n; ++i)
    {
        ScriptEventValue v {};
        switch (GetLuaArgumentKind(L, i))
        {
            case kArgumentNil:      v.eKind = ScriptEventValue::kNoObject; break;
            case kArgumentBoolean:  v.eKind = ScriptEventValue::kBoolean; v.bValue = ReadBoolean(L, i); break;
            case kArgumentNumber:   v.eKind = ScriptEventValue::kNumber; v.fValue = ReadNumber(L, i); break;
            case kArgumentString:   v.eKind = ScriptEventValue::kText; v.pText = ReadText(L, i); break;
            case kArgumentHandle:
            {
                uint8_t iKind;
                void *p;
                if (!ReadHandleEntry(L, i, iKind, p) || iKind != AIStack::kHandleObject)
                {
                    Report(bErrors, pPrefix, "Unsupported handle argument type : only use object handles");
                    continue;
                }
                v.eKind = ScriptEventValue::kObject;
                v.pObject = static_cast<const Object *>(p);
                break;
            }
            default:
                Report(bErrors, pPrefix, "Unsupported argument : please contact support (because it should be)");
                continue;
        }
        Add(v);
    }
}

void ScriptEventArguments::Push( MessageManager &m, const ScriptEventValue &v )
{
    switch (v.eKind)
    {
        case ScriptEventValue::kBoolean:    m.PushMessageArgument(v.bValue); break;
        case ScriptEventValue::kNumber:     m.PushMessageArgument(v.fValue); break;
        case ScriptEventValue::kText:       m.PushMessageArgument(v.pText); break;
        case ScriptEventValue::kObject:     m.PushMessageArgument(v.pObject); break;
        default:                            m.PushMessageArgument(static_cast<const Object *>(nullptr)); break;
    }
}

void ScriptEventArguments::Store( AIVariable &o, const ScriptEventValue &v )
{
    switch (v.eKind)
    {
        case ScriptEventValue::kBoolean:    o.Set(v.bValue); break;
        case ScriptEventValue::kNumber:     o.Set(v.fValue); break;
        case ScriptEventValue::kText:       o.SetStringValue(String(v.pText)); break;
        case ScriptEventValue::kObject:     o.SetObjectValue(v.pObject); break;
        default:                            o.SetObjectValue(nullptr); break;
    }
}

}} // namespace Corvane::EngineCore
