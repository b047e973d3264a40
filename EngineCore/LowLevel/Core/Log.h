#pragma once
// Process-wide log: three levels (message, warning, error) and a category number 0 to 255. A line
// goes first to the host callback of its level, then to the output stream when one is set.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace Corvane { namespace EngineCore {

class Log
{
public:
    typedef void   (*Callback)          ( int iCategory, const char *pText );
    typedef time_t (*ClockFunction)     ( );                                    // calendar time source

    static constexpr uint32_t kCategoryCount  = 256;
    static constexpr uint32_t kFormatBufferSize = 8192;

    Log        &operator=               ( const Log & )         { return *this; } // static members only

    // Lifetime of the category table
    static void         Init                ( );                    // clears all names, names 0 "None"
    static void         Shutdown            ( );                    // clears all names

    // Switches, output stream and host callbacks
    static void         Enable              ( bool b )              { bEnabled = b; }
    static bool         IsEnabled           ( )                     { return bEnabled; }
    static void         SetOutputFile       ( FILE *p )             { pOutputFile = p; }   // not owned; null stops file output
    static void         SetMessageCallback  ( Callback p )          { pMessageCallback = p; }
    static void         SetWarningCallback  ( Callback p )          { pWarningCallback = p; }
    static void         SetErrorCallback    ( Callback p )          { pErrorCallback = p; }
    static void         SetClock            ( ClockFunction p );    // null restores the system clock

    // Category names (stored, not copied: the texts must outlive their registration)
    static void         RegisterCategory    ( int iCategory, const char *pName ); // first registration wins
    static void         UnregisterCategory  ( int iCategory );
    static bool         IsCategoryRegistered( int iCategory );
    static const char  *GetCategoryName     ( int iCategory );      // null when unnamed or out of range

    // Reporting
    static void         Message             ( int iCategory, const char *pText );
    static void         Warning             ( int iCategory, const char *pText );
    static void         Error               ( int iCategory, const char *pText );
    static void         MessageF            ( int iCategory, const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));
    static void         WarningF            ( int iCategory, const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));
    static void         ErrorF              ( int iCategory, const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));
    static void         PrintInt            ( int iCategory, int iValue );      // "%d\n"
    static void         PrintFloat          ( int iCategory, float fValue );    // "%f\n"
    static void         Clear               ( )                     { }

    static bool         bEnabled;
    static FILE        *pOutputFile;
    static Callback     pMessageCallback;
    static Callback     pWarningCallback;
    static Callback     pErrorCallback;

private:
    static void         Report              ( int iCategory, const char *pText, Callback pCallback, const char *pMarker );
    static void         ReportV             ( int iCategory, const char *pFormat, va_list args, Callback pCallback, const char *pMarker );

    static const char  *aCategoryNames[kCategoryCount];
    static ClockFunction pClock;
};

}} // namespace Corvane::EngineCore
