#pragma once
// The value through which native code (plug-ins and compiled AI models) exchanges data with the
// engine: a type byte and a payload, copied byte for byte, owning nothing. Text handed to native
// code lives in one shared string pool, a bump allocator emptied at fixed points.
//
// On x86_64 the value is 16 bytes: the type byte, 7 bytes of padding, an 8-byte payload (float,
// text pointer or handle). Every writer clears the whole payload first, so that payload
// comparisons stay exact bit for bit. Plug-ins are built against this header.

#include "EngineCore/Vlmx/Export.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace VLMX {

// The integer types a value converts from and to.
template<class T> concept AIVariableInteger =
    std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, short>       || std::is_same_v<T, unsigned short> ||
    std::is_same_v<T, int>         || std::is_same_v<T, unsigned int>;

class VLMX_EXPORT AIVariable
{
public:
    enum Type : uint8_t
    {
        eTypeNil        = 0x00,
        eTypeNumber     = 0x01,
        eTypeString     = 0x02,
        eTypeBoolean    = 0x03,
        eTypeHandle     = 0x80
    };

    // Construction and assignment (the padding is never written)
    constexpr           AIVariable          ( )                         : iType(eTypeNil), uPayload{} { }
    template<AIVariableInteger T> AIVariable( T i )                     { SetNumberValue(float(i)); }
    constexpr           AIVariable          ( float f )                 : iType(eTypeNumber), uPayload{} { uPayload.fNumber = f; }
                        AIVariable          ( bool b )                  { SetBooleanValue(b); }
                        AIVariable          ( const char *p )           { SetStringValue(p); }
                        AIVariable          ( const void *p )           { SetHandleValue(p); }
    template<AIVariableInteger T> AIVariable &operator=( T i )          { SetNumberValue(float(i)); return *this; }
    AIVariable         &operator=           ( float f )                 { SetNumberValue(f); return *this; }
    AIVariable         &operator=           ( bool b )                  { SetBooleanValue(b); return *this; }
    AIVariable         &operator=           ( const char *p )           { SetStringValue(p); return *this; }
    AIVariable         &operator=           ( const void *p )           { SetHandleValue(p); return *this; }

    // Type tests
    uint8_t             GetType             ( ) const                   { return iType; }
    bool                CheckType           ( uint8_t t ) const         { return iType == t; }
    bool                IsNil               ( ) const                   { return iType == eTypeNil; }
    bool                IsNumber            ( ) const                   { return iType == eTypeNumber; }
    bool                IsString            ( ) const                   { return iType == eTypeString; }
    bool                IsBoolean           ( ) const                   { return iType == eTypeBoolean; }
    bool                IsHandle            ( ) const                   { return iType == eTypeHandle; }

    // Setters
    void                SetNil              ( )                         { SetType(eTypeNil); }
    void                SetNumberValue      ( float f )                 { SetType(eTypeNumber);  uPayload.fNumber = f; }
    void                SetBooleanValue     ( bool b )                  { SetType(eTypeBoolean); uPayload.iBoolean = b ? 1 : 0; }
    void                SetStringValue      ( const char *p )           { SetType(eTypeString);  uPayload.pString = p; }
    void                SetHandleValue      ( const void *p )           { SetType(eTypeHandle);  uPayload.pHandle = p; }

    // Readers
    float               GetNumberValue      ( ) const;                  // strings parsed, 0 when they do not parse
    const char         *GetStringValue      ( ) const;                  // numbers formatted into the pool; null for other types
    bool                GetBooleanValue     ( ) const                   { return iType == eTypeBoolean ? uPayload.iBoolean != 0 : iType != eTypeNil; }
    const void         *GetHandleValue      ( ) const                   { return iType == eTypeHandle ? uPayload.pHandle : nullptr; }
    bool                CanConvertToNumber  ( ) const;
    bool                CanConvertToString  ( ) const                   { return iType == eTypeNumber || iType == eTypeString; }
                        operator float      ( ) const                   { return GetNumberValue(); }
                        operator bool       ( ) const                   { return GetBooleanValue(); }
    template<AIVariableInteger T> operator T( ) const                   { return T(uint64_t(TruncateToInteger(GetNumberValue()))); } // low bits
    bool                operator!           ( ) const                   { return !GetBooleanValue(); }

    // Arithmetic: number values combined and rounded to a float
    template<AIVariableInteger T> AIVariable operator+ ( T i ) const    { return AIVariable(GetNumberValue() + float(i)); }
    template<AIVariableInteger T> AIVariable operator- ( T i ) const    { return AIVariable(GetNumberValue() - float(i)); }
    template<AIVariableInteger T> AIVariable operator* ( T i ) const    { return AIVariable(GetNumberValue() * float(i)); }
    template<AIVariableInteger T> AIVariable operator/ ( T i ) const    { return AIVariable(GetNumberValue() / float(i)); }
    AIVariable          operator+           ( float f ) const           { return AIVariable(GetNumberValue() + f); }
    AIVariable          operator-           ( float f ) const           { return AIVariable(GetNumberValue() - f); }
    AIVariable          operator*           ( float f ) const           { return AIVariable(GetNumberValue() * f); }
    AIVariable          operator/           ( float f ) const           { return AIVariable(GetNumberValue() / f); }
    AIVariable          operator+           ( const AIVariable &v ) const { return AIVariable(GetNumberValue() + v.GetNumberValue()); }
    AIVariable          operator-           ( const AIVariable &v ) const { return AIVariable(GetNumberValue() - v.GetNumberValue()); }
    AIVariable          operator*           ( const AIVariable &v ) const { return AIVariable(GetNumberValue() * v.GetNumberValue()); }
    AIVariable          operator/           ( const AIVariable &v ) const { return AIVariable(GetNumberValue() / v.GetNumberValue()); }
    template<class T> AIVariable &operator+=( const T &o )              { return *this = *this + o; }
    template<class T> AIVariable &operator-=( const T &o )              { return *this = *this - o; }
    template<class T> AIVariable &operator*=( const T &o )              { return *this = *this * o; }
    template<class T> AIVariable &operator/=( const T &o )              { return *this = *this / o; }
    AIVariable          operator+           ( ) const                   { return *this; }   // a copy, whatever the type
    AIVariable          operator-           ( ) const                   { return AIVariable(-GetNumberValue()); }

    // Ordering: number values; false when either side is NaN
    template<AIVariableInteger T> bool operator< ( T i ) const          { return GetNumberValue() <  float(i); }
    template<AIVariableInteger T> bool operator> ( T i ) const          { return GetNumberValue() >  float(i); }
    template<AIVariableInteger T> bool operator<=( T i ) const          { return GetNumberValue() <= float(i); }
    template<AIVariableInteger T> bool operator>=( T i ) const          { return GetNumberValue() >= float(i); }
    bool                operator<           ( float f ) const           { return GetNumberValue() <  f; }
    bool                operator>           ( float f ) const           { return GetNumberValue() >  f; }
    bool                operator<=          ( float f ) const           { return GetNumberValue() <= f; }
    bool                operator>=          ( float f ) const           { return GetNumberValue() >= f; }
    bool                operator<           ( const AIVariable &v ) const { return GetNumberValue() <  v.GetNumberValue(); }
    bool                operator>           ( const AIVariable &v ) const { return GetNumberValue() >  v.GetNumberValue(); }
    bool                operator<=          ( const AIVariable &v ) const { return GetNumberValue() <= v.GetNumberValue(); }
    bool                operator>=          ( const AIVariable &v ) const { return GetNumberValue() >= v.GetNumberValue(); }

    // Equality
    template<AIVariableInteger T> bool operator==( T i ) const          { return iType == eTypeNumber && uPayload.fNumber == float(i); }
    bool                operator==          ( float f ) const           { return iType == eTypeNumber && uPayload.fNumber == f; }
    bool                operator==          ( bool b ) const            { return iType == eTypeBoolean && uPayload.iBoolean == (b ? 1 : 0); }
    bool                operator==          ( const char *p ) const;    // texts byte by byte, a null text as empty
    bool                operator==          ( const AIVariable &v ) const; // same type; texts, or payloads bit for bit
    template<class T> bool operator!=       ( const T &o ) const        { return !(*this == o); }
    bool                operator!=          ( const char *p ) const     { return !(*this == p); }

    // Concatenation into a string value
    template<AIVariableInteger T> AIVariable operator<<( T i ) const    { return Concat(*this, AIVariable(i)); }
    AIVariable          operator<<          ( float f ) const           { return Concat(*this, AIVariable(f)); }
    AIVariable          operator<<          ( const AIVariable &v ) const { return Concat(*this, v); }
    static AIVariable   Concat              ( const AIVariable &a, const AIVariable &b );

    // String pool
    static bool         ResetStringPool     ( uint32_t iSize );         // at least that size, emptied
    static char        *GetStringPoolBuffer ( uint32_t n );             // null on overflow
    static char        *GetStringPoolBufferAndCopy( const char *pText );
    static char        *GetStringPoolBufferAndCopy( uint32_t n, const char *pText ); // n - 1 characters at most

    // Number value to integer: truncated toward zero; NaN and values outside the 64-bit range give
    // the x86 "integer indefinite" value, whose low 32 bits are 0.
    static int64_t      TruncateToInteger   ( float f );

private:
    friend struct AIVariableLayout;

    void                SetType             ( uint8_t t )               { iType = t; uPayload.iBits = 0; }

    static bool         StringToFloat       ( const char *pText, float &fOut );
    static float        StringToFloat       ( const char *pText )       { float f = 0.0f; return StringToFloat(pText, f) ? f : 0.0f; }
    static const char  *FloatToString       ( float f );

    union Payload
    {
        uint64_t        iBits;                  // first: value-initialisation clears all 8 bytes
        float           fNumber;
        uint8_t         iBoolean;
        const char     *pString;
        const void     *pHandle;
    };

    uint8_t             iType;
    Payload             uPayload;

    static uint32_t     iStringPoolCursor;
    static uint32_t     iStringPoolSize;
    static char        *pStringPool;
};

// The binary layout shared with native code.
struct AIVariableLayout
{
    static_assert(sizeof(AIVariable) == 16, "type byte, 7 bytes of padding, 8-byte payload");
    static_assert(offsetof(AIVariable, iType) == 0 && offsetof(AIVariable, uPayload) == 8);
    static_assert(std::is_trivially_copyable_v<AIVariable> && std::is_standard_layout_v<AIVariable>);
};

// Exported for code compiled against the plug-in interface; the engine never uses them.
extern VLMX_EXPORT AIVariable __lua_and_helper;
extern VLMX_EXPORT AIVariable __lua_or_helper;

} // namespace VLMX
