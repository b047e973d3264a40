#pragma once
// A journal of the graphics device: when one is attached, every public operation of the device and
// every writer of a device context reports its name and arguments before it runs (values by value,
// objects by address). The journal may answer a call itself: the operation then returns that answer
// without running its body. Detached, an operation pays one predictable branch.
//
// Main thread only, like the device. Tests attach a recorder (tests/support/GFXRecordingDevice.h).

#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>
#include <type_traits>

namespace Corvane { namespace EngineCore {

class Box;

class GFXDeviceJournal
{
public:
    struct Arg
    {
        enum Kind : uint8_t { kInteger, kFloat, kPointer, kText, kVector } eKind = kInteger;
        int64_t         iValue      = 0;                        // kInteger
        double          fValue      = 0.0;                      // kFloat
        const void     *pValue      = nullptr;                  // kPointer; kText: a zero-terminated text
        float           aVector[3]  = { };                      // kVector: x, y, z (z 0 for 2D)
        uint8_t         iVectorSize = 0;
    };

    virtual            ~GFXDeviceJournal    ( )             { }
    // One call, before it runs. True with iAnswer set: the operation returns iAnswer (0 is false)
    // without running.
    virtual bool        OnCall              ( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) = 0;

    // The journal in use, null when none
    static GFXDeviceJournal    *pActive;
    static void                 Attach      ( GFXDeviceJournal *p ) { pActive = p; }

    // Reporting of one call (the device's operations use VELMO_GFX_JOURNAL below). Kept out of line
    // and cold so that a reporting operation's own code keeps no argument block or stack frame for it.
    template<class... A> [[gnu::cold, gnu::noinline]] static bool Report( const char *pName, int64_t &iAnswer, const A &... args )
    {
        Arg a[sizeof...(A) + 1];
        uint32_t n = 0;
        (Put(a[n++], args), ...);
        return pActive->OnCall(pName, a, n, iAnswer);
    }

private:
    template<class T> static void Put( Arg &a, const T &v )
    {
        if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T>) { a.eKind = Arg::kInteger; a.iValue = int64_t(v); }
        else if constexpr (std::is_floating_point_v<T>) { a.eKind = Arg::kFloat; a.fValue = double(v); }
        else if constexpr (std::is_same_v<T, GFXColor>) { a.eKind = Arg::kInteger; a.iValue = int64_t(v.GetR8G8B8A8()); }
        else if constexpr (std::is_same_v<T, Vector2>) { a.eKind = Arg::kVector; a.aVector[0] = v.x; a.aVector[1] = v.y; a.iVectorSize = 2; }
        else if constexpr (std::is_same_v<T, Vector3>) { a.eKind = Arg::kVector; a.aVector[0] = v.x; a.aVector[1] = v.y; a.aVector[2] = v.z; a.iVectorSize = 3; }
        else if constexpr (std::is_same_v<std::decay_t<T>, const char *> || std::is_same_v<std::decay_t<T>, char *>) { a.eKind = Arg::kText; a.pValue = v; }
        else if constexpr (std::is_pointer_v<T>) { a.eKind = Arg::kPointer; a.pValue = static_cast<const void *>(v); }
        else { a.eKind = Arg::kPointer; a.pValue = static_cast<const void *>(&v); }   // other objects by address
    }
};

}} // namespace Corvane::EngineCore

// First statement of a reporting operation. The _BOOL form returns the journal's answer as a bool,
// the _VOID form returns nothing, the _VALUE form converts the answer to the operation's type.
#define VELMO_GFX_JOURNAL_BOOL(name, ...) \
    if (::Corvane::EngineCore::GFXDeviceJournal::pActive != nullptr) [[unlikely]] \
    { int64_t iJournalAnswer_ = 0; if (::Corvane::EngineCore::GFXDeviceJournal::Report(name, iJournalAnswer_ __VA_OPT__(,) __VA_ARGS__)) return iJournalAnswer_ != 0; }
#define VELMO_GFX_JOURNAL_VOID(name, ...) \
    if (::Corvane::EngineCore::GFXDeviceJournal::pActive != nullptr) [[unlikely]] \
    { int64_t iJournalAnswer_ = 0; if (::Corvane::EngineCore::GFXDeviceJournal::Report(name, iJournalAnswer_ __VA_OPT__(,) __VA_ARGS__)) return; }
