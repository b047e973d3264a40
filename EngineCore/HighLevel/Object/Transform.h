#pragma once
// The placement of one object relative to its parent: translation, rotation, scale and shear, the
// inheritance flags, and the caches of the global placement. Each object holds one by value.

#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Transform
{
public:
    enum Space : uint32_t { kGlobalSpace = 0, kParentSpace = 1, kLocalSpace = 2 };

    static constexpr uint32_t kFlagHasParent    = 0x1;
    static constexpr uint32_t kFlagNeedsUpdate  = 0x2;
    static constexpr uint32_t kFlagsDefault     = 0x1F0002;          // inherits everything, needs an update

    // Placement read back (the transform has no parent yet: every space sees the same placement)
    Vector3     GetTranslation  ( uint32_t iSpace ) const;
    Vector3     GetZAxis        ( uint32_t iSpace ) const;          // local +Z expressed in that space
    Vector3     GetYAxis        ( uint32_t iSpace ) const;          // local +Y expressed in that space

    // State
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    void        Invalidate      ( )                                 { iFlags |= kFlagNeedsUpdate; }
    bool        NeedsUpdate     ( ) const                           { return (iFlags & kFlagNeedsUpdate) != 0; }

private:
    // The parent links, scale, shear and global caches join with the placement setters.
    uint32_t    iFlags          = kFlagsDefault;
    Vector3     vTranslation    = Vector3(0.0f, 0.0f, 0.0f);        // in parent space
    Quaternion  qRotation       = Quaternion(0.0f, 0.0f, 0.0f, 1.0f); // parent to local
};

}} // namespace Corvane::EngineCore
