/*
 * Keeps an editable placement relative to the parent beside a global placement derived from it.
 * One flag word records which components are set, which effects of the parent apply and whether
 * the derived part is stale. Changing a component or an option raises the stale bit here and in
 * the descendants, and Update later rebuilds the caches, beginning with a stale parent. The cached
 * matrices are handed out as they are, so a caller runs Update or tests IsUpToDate before relying
 * on them. The links are plain pointers between transforms, and the members that edit them are
 * protected and open to Object as a friend.
 */
#pragma once
// The placement of one object relative to its parent: translation, rotation, scale and shear, the
// inheritance options, and the caches of the global placement. Transforms form a tree through
// parent, first-child and next-sibling links; each object holds one by value. The stored rotation
// carries parent-space directions into local space.

#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// Naming the class is enough for the friend declaration below, so this header needs no include of
// Object's own header.
class Object;

// Parents, children and siblings refer to a transform by its address, so one that is linked into a
// tree has to stay where it is in memory. Destroying or moving it while linked would leave those
// pointers dangling.
class Transform
{
public:
    // The methods take the space as a plain uint32_t, so the compiler accepts any number there. A
    // zero passed by habit means global space, not parent space.
    enum Space : uint32_t { kGlobalSpace = 0, kParentSpace = 1, kLocalSpace = 2 };

    // HasParent tests this bit while GetParent returns the pointer, so the bit and pParent must
    // change together or the two answers disagree.
    static constexpr uint32_t kFlagHasParent                    = 0x1;
    static constexpr uint32_t kFlagNeedsUpdate                  = 0x2;
    static constexpr uint32_t kFlagHasTranslation               = 0x4;
    static constexpr uint32_t kFlagHasRotation                  = 0x8;
    static constexpr uint32_t kFlagHasScale                     = 0x10;
    static constexpr uint32_t kFlagHasShear                     = 0x20;
    static constexpr uint32_t kFlagInheritsTranslation          = 0x10000;
    static constexpr uint32_t kFlagInheritsRotation             = 0x20000;
    static constexpr uint32_t kFlagInheritsScale                = 0x40000;
    static constexpr uint32_t kFlagTranslationAffectedByRotation = 0x80000;
    static constexpr uint32_t kFlagTranslationAffectedByScale   = 0x100000;
    // 0x1F0000 is the sum of the five option bits from 0x10000 to 0x100000, and 0x2 is the stale
    // bit. The parent and component bits start clear, which agrees with the null parent, zero
    // translation, identity rotation, unit scale and zero shear that the fields start with.
    static constexpr uint32_t kFlagsDefault                     = 0x1F0002;  // inherits everything, needs an update

    // Copies take every field, links included: the object's copy clears them afterwards.

    // Flags and links
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    // Raising kFlagNeedsUpdate this way marks this transform alone; its descendants would still
    // report themselves up to date. Invalidate is the call that reaches them.
    void        SetFlags        ( uint32_t i )                      { iFlags |= i; }      // bits only
    // Clearing kFlagNeedsUpdate here makes IsUpToDate return true without recomputing anything, so
    // the caches must already match the fields.
    void        UnsetFlags      ( uint32_t i )                      { iFlags &= ~i; }     // bits only
    bool        HasParent       ( ) const                           { return (iFlags & kFlagHasParent) != 0; }
    Transform  *GetParent       ( ) const                           { return pParent; }
    Transform  *GetTopLevelParent( ) const;                         // root of the chain; null without a parent
    Transform  *GetFirstChild   ( ) const                           { return pFirstChild; }
    Transform  *GetNextSibling  ( ) const                           { return pNextSibling; }
    bool        IsUpToDate      ( ) const                           { return (iFlags & kFlagNeedsUpdate) == 0; }
    bool        NeedsUpdate     ( ) const                           { return (iFlags & kFlagNeedsUpdate) != 0; }
    void        Invalidate      ( );                                // this and every descendant need an update

    // Inheritance options (each invalidates)
    void        SetInheritsTranslation( bool b )                    { SetOption(kFlagInheritsTranslation, b); }
    void        SetInheritsRotation( bool b )                       { SetOption(kFlagInheritsRotation, b); }
    void        SetInheritsScale( bool b )                          { SetOption(kFlagInheritsScale, b); }
    // This bit is separate from kFlagInheritsRotation, so position and orientation can follow the
    // parent's rotation independently of each other. The same holds for the scale option below and
    // kFlagInheritsScale.
    void        SetTranslationAffectedByParentRotation( bool b )    { SetOption(kFlagTranslationAffectedByRotation, b); }
    void        SetTranslationAffectedByParentScale( bool b )       { SetOption(kFlagTranslationAffectedByScale, b); }
    bool        InheritsTranslation( ) const                        { return (iFlags & kFlagInheritsTranslation) != 0; }
    bool        InheritsRotation( ) const                           { return (iFlags & kFlagInheritsRotation) != 0; }
    bool        InheritsScale   ( ) const                           { return (iFlags & kFlagInheritsScale) != 0; }
    bool        TranslationAffectedByParentRotation( ) const        { return (iFlags & kFlagTranslationAffectedByRotation) != 0; }
    bool        TranslationAffectedByParentScale( ) const           { return (iFlags & kFlagTranslationAffectedByScale) != 0; }

    // Queries
    bool        HasTranslation  ( uint32_t iSpace ) const;
    bool        HasRotation     ( uint32_t iSpace ) const;
    // Answers from the flag, not by comparing vScale with one, so code that writes vScale has to
    // maintain the bit as well. Scale and shear take no space argument, since they are kept only
    // relative to the parent.
    bool        HasScale        ( ) const                           { return (iFlags & kFlagHasScale) != 0; }
    bool        HasShear        ( ) const                           { return (iFlags & kFlagHasShear) != 0; }
    Vector3     GetTranslation  ( uint32_t iSpace ) const;
    Quaternion  GetRotation     ( uint32_t iSpace ) const;
    // The reference follows the live field: a later scale change shows through it. Take a copy to
    // compare the values before and after a change.
    const Vector3 &GetScale     ( ) const                           { return vScale; }
    const Vector3 &GetShear     ( ) const                           { return vShear; }
    Vector3     GetXAxis        ( uint32_t iSpace ) const;          // local +X expressed in that space
    Vector3     GetYAxis        ( uint32_t iSpace ) const;
    Vector3     GetZAxis        ( uint32_t iSpace ) const;
    // Forward is the negative Z axis, so an unrotated transform whose Z axis is (0, 0, 1) faces
    // (0, 0, -1). Target uses the same convention.
    Vector3     GetDirection    ( uint32_t iSpace ) const           { return -GetZAxis(iSpace); }
    // The caches are not mutable, so this const getter cannot refresh them. After a change it
    // keeps returning the earlier matrix until Update has run.
    const Matrix44 &GetGlobalMatrix( ) const                        { return mGlobal; }     // valid while up to date
    const Matrix44 &GetGlobalMatrixInv( ) const                     { return mGlobalInv; }
    float       GetGlobalUniformScale( ) const;

    // Changes
    void        SetTranslation  ( const Vector3 &v, uint32_t iSpace );
    void        SetTranslation  ( float x, float y, float z, uint32_t iSpace ) { SetTranslation(Vector3(x, y, z), iSpace); }
    // Zero is meant in the given space. With an unrotated, unscaled parent at (10, 0, 0) and all
    // options on, a reset in global space stores (-10, 0, 0), while a reset in parent space stores
    // (0, 0, 0).
    void        ResetTranslation( uint32_t iSpace )                 { SetTranslation(Vector3(0.0f), iSpace); }
    void        Translate       ( const Vector3 &v, uint32_t iSpace );
    void        Translate       ( float x, float y, float z, uint32_t iSpace ) { Translate(Vector3(x, y, z), iSpace); }
    void        SetRotation     ( const Quaternion &q, uint32_t iSpace );
    void        ResetRotation   ( uint32_t iSpace )                 { SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), iSpace); }
    void        Rotate          ( const Quaternion &q, uint32_t iSpace );
    void        Rotate          ( const Vector3 &vAxis, float fAngle, uint32_t iSpace );
    void        Rotate          ( const Vector3 &vAngles, uint32_t iSpace );
    void        Rotate          ( float x, float y, float z, uint32_t iSpace ) { Rotate(Vector3(x, y, z), iSpace); }
    void        RotateAround    ( const Vector3 &vPivot, const Quaternion &q, uint32_t iSpace );  // moves the translation only
    void        RotateAround    ( const Vector3 &vPivot, const Vector3 &vAxis, float fAngle, uint32_t iSpace );
    void        RotateAround    ( const Vector3 &vPivot, const Vector3 &vAngles, uint32_t iSpace );
    void        RotateAround    ( const Vector3 &vPivot, float x, float y, float z, uint32_t iSpace ) { RotateAround(vPivot, Vector3(x, y, z), iSpace); }
    void        Target          ( const Vector3 &vPoint, const Vector3 &vUp, float fFactor, uint32_t iSpace ); // -Z toward the point
    void        SetScale        ( const Vector3 &v );
    void        Scale           ( const Vector3 &v );
    void        Scale           ( float x, float y, float z )       { Scale(Vector3(x, y, z)); }
    void        ResetScale      ( );
    void        SetShear        ( const Vector3 &v );
    void        Shear           ( const Vector3 &v );
    void        Shear           ( float x, float y, float z )       { Shear(Vector3(x, y, z)); }
    void        ResetShear      ( );
    void        InterpolateTranslation( const Vector3 &a, const Vector3 &b, uint32_t iSpace, float t );
    void        InterpolateRotation( const Quaternion &a, const Quaternion &b, uint32_t iSpace, float t );
    void        InterpolateScale( const Vector3 &a, const Vector3 &b, float t );
    void        Update          ( );                                // caches from the fields; the parent first when stale

    // Conversions, in place (T, R, S, Sh: which components take part)
    void        LocalToParent   ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    void        ParentToLocal   ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    // A point takes part with T true; a direction or an offset has no position and needs T false.
    // A round trip needs the same four choices both ways, or the part applied in one direction is
    // not undone in the other.
    void        LocalToGlobal   ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    void        GlobalToLocal   ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;  // the exact inverse of LocalToGlobal
    void        ParentToGlobal  ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    void        GlobalToParent  ( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    void        LocalToParent   ( Quaternion &q ) const;
    void        ParentToLocal   ( Quaternion &q ) const;
    void        LocalToGlobal   ( Quaternion &q ) const;
    void        GlobalToLocal   ( Quaternion &q ) const;
    void        ParentToGlobal  ( Quaternion &q ) const;
    void        GlobalToParent  ( Quaternion &q ) const;
    // A sphere has a single radius, so a scale that differs between axes cannot be represented
    // exactly, as the true image would be an ellipsoid. The radius is therefore converted by one
    // factor.
    void        LocalToParent   ( Sphere &s ) const;
    void        ParentToLocal   ( Sphere &s ) const;                // inverts LocalToParent
    void        LocalToGlobal   ( Sphere &s ) const;
    void        GlobalToLocal   ( Sphere &s ) const;
    void        ParentToGlobal  ( Sphere &s ) const;
    void        GlobalToParent  ( Sphere &s ) const;
    void        LocalToParent   ( Ray3 &r ) const;                  // rays: both points as points
    void        ParentToLocal   ( Ray3 &r ) const;
    void        LocalToGlobal   ( Ray3 &r ) const;
    void        GlobalToLocal   ( Ray3 &r ) const;
    void        ParentToGlobal  ( Ray3 &r ) const;
    void        GlobalToParent  ( Ray3 &r ) const;

protected:
    friend class Object;

    // The child list is singly linked, so taking a transform out of its old parent's list means
    // walking from pFirstChild to find the link that leads to it.
    void        SetParent       ( Transform *pNewParent, bool bKeepGlobal );
    // After a plain copy the pointers still name the source's relatives, although those relatives
    // know nothing of the copy. The links have to be cleared before the copy joins a tree, or two
    // transforms would claim the same children.
    void        ClearLinks      ( );                                // a copy's links: no parent, no children, stale

    Vector3     ComputeGlobalTranslation( ) const;
    Quaternion  ComputeGlobalRotation( ) const;
    Vector3     ComputeGlobalXAxis( ) const                         { return ComputeGlobalAxis(0); }
    Vector3     ComputeGlobalYAxis( ) const                         { return ComputeGlobalAxis(1); }
    Vector3     ComputeGlobalZAxis( ) const                         { return ComputeGlobalAxis(2); }

private:
    void        SetOption       ( uint32_t iFlag, bool b );
    // Takes the bit of the component that was altered. For a fresh transform given a translation,
    // the flags go from 0x1F0002 to 0x1F0006, and to 0x1F0004 once an update has cleared the stale
    // bit.
    void        Changed         ( uint32_t iComponentFlag );        // component flag, needs update, children invalidated
    void        InvalidateChildren( );
    Vector3     ComputeGlobalAxis( int iAxis ) const;
    Vector3     GetAxis         ( int iAxis, uint32_t iSpace ) const;
    void        ParentStepToGlobal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    void        ParentStepToLocal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const;
    float       LocalToParentRadiusFactor( ) const;
    void        DivideByParentScale( Vector3 &v, const Transform *pNewParent ) const;

    uint32_t    iFlags          = kFlagsDefault;
    Transform  *pParent         = nullptr;                          // not owned
    // Heads the list of children, which continues through each child's pNextSibling; null means
    // there are none.
    Transform  *pFirstChild     = nullptr;
    Transform  *pNextSibling    = nullptr;
    Vector3     vTranslation    = Vector3(0.0f, 0.0f, 0.0f);        // in parent space
    // Turning a local direction into parent space takes the inverse of this rotation, which for a
    // unit quaternion is its conjugate. Using it directly would turn the direction the wrong way.
    Quaternion  qRotation       = Quaternion(0.0f, 0.0f, 0.0f, 1.0f); // parent to local
    Vector3     vScale          = Vector3(1.0f, 1.0f, 1.0f);
    Vector3     vShear          = Vector3(0.0f, 0.0f, 0.0f);
    Quaternion  qGlobalRotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f); // caches, valid while up to date
    Matrix44    mGlobal;
    Matrix44    mGlobalInv;
    // The axes start as those of an identity placement, yet the default flags still mark the
    // transform stale, so the first Update is not skipped.
    Vector3     vGlobalXAxis    = Vector3(1.0f, 0.0f, 0.0f);
    Vector3     vGlobalYAxis    = Vector3(0.0f, 1.0f, 0.0f);
    Vector3     vGlobalZAxis    = Vector3(0.0f, 0.0f, 1.0f);
};

}} // namespace Corvane::EngineCore
