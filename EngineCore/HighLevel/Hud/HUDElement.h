#pragma once
// One component of a HUD tree. Holds the type and the text of an edit box that the client reads
// and writes; the other kinds and their drawing come with the HUD itself.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class HUDTree;

class HUDElement
{
public:
    static constexpr uint8_t kComponentTypeEdit = 6;

                HUDElement      ( HUDTree *pOwner, uint8_t iComponentType ) : pTree(pOwner), iType(iComponentType) { }
                HUDElement      ( const HUDElement & )              = delete;
    HUDElement &operator=       ( const HUDElement & )              = delete;

    HUDTree    *GetTree         ( ) const                           { return pTree; }
    uint8_t     GetComponentType( ) const                           { return iType; }
    bool        IsEdit          ( ) const                           { return iType == kComponentTypeEdit; }

    // Edit box
    void        EditSetText     ( const String &s )                 { if (IsEdit()) sEditText = s; }
    const String &EditGetText   ( ) const                           { return sEditText; }

private:
    HUDTree    *pTree           = nullptr;                          // not counted
    uint8_t     iType           = 0;
    String      sEditText;
};

}} // namespace Corvane::EngineCore
