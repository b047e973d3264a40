/*
 * Keeps a variable's starting value beside its description, designer view settings and flag bits;
 * the type is not stored separately, so changing the value through GetValue can change the
 * declared type too.
 */
#pragma once
// The declaration of one AI model variable: its initial value (whose type is the declared type)
// and what editing tools show of it.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariableTemplate
{
public:
    static constexpr uint8_t kFlagHidden = 0x01;                    // hidden from designers

                // A default AIVariable is nil; setting 0.0f makes a fresh declaration a number.
                AIVariableTemplate  ( )                             { oValue.Set(0.0f); }

    AIVariable &GetValue            ( )                             { return oValue; }
    const AIVariable &GetValue      ( ) const                       { return oValue; }
    const String &GetDescription    ( ) const                       { return sDescription; }
    void        SetDescription      ( const String &s )             { sDescription = s; }
    uint8_t     GetDesignerViewType ( ) const                       { return iDesignerViewType; }
    void        SetDesignerViewType ( uint8_t i )                   { iDesignerViewType = i; }
    const String &GetDesignerViewParams( ) const                    { return sDesignerViewParams; }
    void        SetDesignerViewParams( const String &s )            { sDesignerViewParams = s; }
    uint8_t     GetFlags            ( ) const                       { return iFlags; }
    void        SetFlags            ( uint8_t i )                   { iFlags = i; }
    bool        IsExposedToDesigners( ) const                       { return (iFlags & kFlagHidden) == 0; }
    // Changes the hidden bit alone: flags 0x05 become 0x04 when exposed, and 0x04 becomes 0x05
    // when hidden.
    void        SetExposedToDesigners( bool b )                     { iFlags = uint8_t(b ? iFlags & ~kFlagHidden : iFlags | kFlagHidden); }

private:
    AIVariable  oValue;
    String      sDescription;
    uint8_t     iDesignerViewType   = 0;
    uint8_t     iFlags              = 0;
    String      sDesignerViewParams;
};

}} // namespace Corvane::EngineCore

// Holds only while every member can be moved as raw bytes; a member that points into its own
// object would break it.
VELMO_RELOCATABLE(Corvane::EngineCore::AIVariableTemplate);
