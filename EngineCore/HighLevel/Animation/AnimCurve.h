#pragma once
// A key curve: keys at whole frames, each a u32 frame and a typed value packed little-endian in one
// buffer, in ascending frame order. Evaluated at any frame by linear interpolation (spherical for
// rotations); constant curves answer without a search, baked ones (one key per frame) by index.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class AnimCurve
{
public:
    enum KeyType : uint8_t
    {
        kKeyTypeNone        = 0,
        kKeyTypeVector3     = 1,                                    // 16-byte keys
        kKeyTypeQuaternion  = 2,                                    // 20
        kKeyTypeFloat       = 3,                                    // 8
        kKeyTypeVector2     = 4,                                    // 12
        kKeyTypeVector4     = 5,                                    // 20
    };
    static constexpr uint16_t kFlagConstant = 0x1;
    static constexpr uint16_t kFlagBaked    = 0x2;

    // Key type and keys
    void        SetKeyType          ( KeyType e );                  // key size follows; keys untouched
    KeyType     GetKeyType          ( ) const                       { return KeyType(iKeyType); }
    uint8_t     GetKeySize          ( ) const                       { return iKeySize; }
    void        Empty               ( )                             { oKeys.Empty(true); }   // flags stay
    bool        IsEmpty             ( ) const                       { return oKeys.GetDataSize() == 0; }
    bool        IsConstant          ( ) const                       { return (iFlags & kFlagConstant) != 0; }
    bool        IsBaked             ( ) const                       { return (iFlags & kFlagBaked) != 0; }
    uint32_t    GetKeysCount        ( ) const;                      // 0 for an untyped curve
    uint32_t    GetKeyOffset        ( uint32_t i ) const            { return i * iKeySize; }
    uint32_t    GetKeyValueOffset   ( uint32_t i ) const            { return i * iKeySize + 4; }
    uint32_t    GetKeyFrameAt       ( uint32_t i ) const;           // i below the count
    void        GetKeyValueAt       ( uint32_t i, float &v ) const;
    void        GetKeyValueAt       ( uint32_t i, Vector2 &v ) const;
    void        GetKeyValueAt       ( uint32_t i, Vector3 &v ) const;
    void        GetKeyValueAt       ( uint32_t i, Vector4 &v ) const;
    void        GetKeyValueAt       ( uint32_t i, Quaternion &v ) const;

    // Editing: false on another key type, a frame already keyed (AddKey) or no memory
    bool        AddKey              ( uint32_t iFrame, float v );
    bool        AddKey              ( uint32_t iFrame, const Vector2 &v );
    bool        AddKey              ( uint32_t iFrame, const Vector3 &v );
    bool        AddKey              ( uint32_t iFrame, const Vector4 &v );
    bool        AddKey              ( uint32_t iFrame, const Quaternion &v );   // normalised
    bool        SetKey              ( uint32_t iFrame, float v );   // replaces the key of the frame, else adds
    bool        SetKey              ( uint32_t iFrame, const Vector2 &v );
    bool        SetKey              ( uint32_t iFrame, const Vector3 &v );
    bool        SetKey              ( uint32_t iFrame, const Vector4 &v );
    bool        SetKey              ( uint32_t iFrame, const Quaternion &v );

    // Evaluation: false for an empty curve or an overload of another value type (output untouched)
    bool        Evaluate            ( float fFrame, float &v ) const        { return EvaluateInternal(kKeyTypeFloat, fFrame, &v); }
    bool        Evaluate            ( float fFrame, Vector2 &v ) const      { return EvaluateInternal(kKeyTypeVector2, fFrame, &v.x); }
    bool        Evaluate            ( float fFrame, Vector3 &v ) const      { return EvaluateInternal(kKeyTypeVector3, fFrame, &v.x); }
    bool        Evaluate            ( float fFrame, Vector4 &v ) const      { return EvaluateInternal(kKeyTypeVector4, fFrame, &v.x); }
    bool        Evaluate            ( float fFrame, Quaternion &v ) const   { return EvaluateInternal(kKeyTypeQuaternion, fFrame, &v.x); }

    // Whole-curve operations
    bool        Optimize            ( );                            // drops keys equal to both neighbours
    bool        Scale               ( float f );                    // false for rotations and untyped curves
    bool        MakeRotationsContinuous( );                         // no Euler jump above pi between keys
    uint32_t    ComputeSystemMemoryUsed( ) const                    { return oKeys.GetDataSize(); }

private:
    friend class AnimTrack;                                         // file sections
    friend class AnimChannel;                                       // baking

    static uint8_t ComputeKeySize   ( uint8_t iKeyType );
    static uint32_t GetComponentCount( uint8_t iKeyType );          // floats per value; 0 untyped
    void        UpdateConstantFlag  ( );
    void        RemoveKeyAt         ( uint32_t i );
    bool        FindKeyInterval     ( float fFrame, uint32_t &iLower, uint32_t &iUpper ) const;
    bool        CompareKeysAt       ( uint32_t i, uint32_t j ) const;
    bool        ReserveKeys         ( uint32_t n );                 // room for n keys
    void        SetBaked            ( bool b, uint32_t iFirst, uint32_t iLast );

    // Shared bodies of the typed overloads: values as n floats
    bool        AddKeyInternal      ( uint8_t iType, uint32_t iFrame, const float *pValue, bool bReplace );
    bool        EvaluateInternal    ( uint8_t iType, float fFrame, float *pValue ) const;
    void        ReadValue           ( uint32_t i, float *pValue ) const;
    void        WriteValue          ( uint32_t i, const float *pValue );
    bool        AppendKey           ( uint32_t iFrame, const float *pValue );  // after the last key, unchecked

    bool        Load                ( File &oFile, uint8_t iVersion );
    bool        Save                ( File &oFile ) const;

    uint16_t    iFlags              = 0;
    uint8_t     iKeyType            = kKeyTypeNone;
    uint8_t     iKeySize            = 0;
    Buffer      oKeys;
    uint32_t    iBakedFirstFrame    = 0;
    uint32_t    iBakedLastFrame     = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AnimCurve);
