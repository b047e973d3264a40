#pragma once
// 4x4 transformation matrix in row-vector order: a point is the row (x, y, z, 1) times the matrix,
// rows 0-2 are the images of the axes and e12-e14 the translation. A * B applies B first, then A.
// GetAt / SetAt / ElementAt (i, j) address element 4j + i (the column-vector reading).

#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Plane;

class Matrix44
{
public:
    // Construction and access
                Matrix44        ( )                                 { }
    explicit    Matrix44        ( const float *p )                  { Set(p); }
    Matrix44   &Set             ( const float *p );                 // 16 floats in storage order
    Matrix44   &Set             ( float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
                                  float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33 ); // column-vector reading
    Matrix44   &Set             ( const Vector3 &vX, const Vector3 &vY, const Vector3 &vZ, const Vector3 &vT ); // rows, affine
    void        Get             ( Vector3 &vX, Vector3 &vY, Vector3 &vZ, Vector3 &vT ) const;
    operator    float *         ( )                                 { return e; }
    operator    const float *   ( ) const                           { return e; }
    float       GetAt           ( uint32_t i, uint32_t j ) const    { return e[4 * j + i]; }    // unchecked
    void        SetAt           ( uint32_t i, uint32_t j, float v ) { e[4 * j + i] = v; }
    float      &ElementAt       ( uint32_t i, uint32_t j )          { return e[4 * j + i]; }
    Matrix44   &SetIdentity     ( );
    Vector3     GetTranslation  ( ) const;                          // divided by e15; zero when e15 is ~0
    Matrix44   &SetTranslation  ( float x, float y, float z )       { e[12] = x; e[13] = y; e[14] = z; return *this; }
    Matrix44   &SetTranslation  ( const Vector3 &v )                { return SetTranslation(v.x, v.y, v.z); }
    Matrix44   &ResetTranslation( )                                 { return SetTranslation(0.0f, 0.0f, 0.0f); }
    Matrix44   &Transpose       ( );
    Matrix44   &SetTransposed   ( const Matrix44 &m );
    Matrix44   &Transpose33     ( );
    float       Determinant33   ( ) const;
    float       Determinant44   ( ) const;
    bool        IsIdentity33    ( ) const;                          // exact
    bool        IsIdentity44    ( ) const;                          // exact
    void        DebugPrint      ( ) const;

    // Element-wise arithmetic and the product
    Matrix44    operator+       ( ) const                           { return *this; }
    Matrix44    operator-       ( ) const;
    Matrix44    operator+       ( const Matrix44 &m ) const;
    Matrix44    operator-       ( const Matrix44 &m ) const;
    Matrix44    operator*       ( float s ) const;
    Matrix44    operator/       ( float s ) const;                  // direct division, no guard
    Matrix44   &operator+=      ( const Matrix44 &m );
    Matrix44   &operator-=      ( const Matrix44 &m );
    Matrix44   &operator*=      ( float s );
    Matrix44   &operator/=      ( float s );
    Matrix44    operator*       ( const Matrix44 &m ) const;        // m applied first
    Matrix44   &operator*=      ( const Matrix44 &m )               { return *this = *this * m; }
    Matrix44   &SetProduct      ( const Matrix44 &a, const Matrix44 &b ) { return *this = a * b; }

    // Composition in place: the new operation applies before the existing matrix (this * X)
    Matrix44   &Translate       ( const Vector3 &v );
    Matrix44   &Translate       ( float x, float y, float z )       { return Translate(Vector3(x, y, z)); }
    Matrix44   &Scale           ( float sx, float sy, float sz );
    Matrix44   &Scale           ( const Vector3 &s )                { return Scale(s.x, s.y, s.z); }
    Matrix44   &Scale           ( float s );                        // no change when |s - 1| < 1e-6
    Matrix44   &Shear           ( float a, float b, float c );
    Matrix44   &Shear           ( const Vector3 &v )                { return Shear(v.x, v.y, v.z); }
    Matrix44   &Rotate          ( const Quaternion &q );

    // Builders: every element overwritten
    Matrix44   &CreateTranslation      ( float x, float y, float z );
    Matrix44   &CreateTranslation      ( const Vector3 &t )         { return CreateTranslation(t.x, t.y, t.z); }
    Matrix44   &CreateScale            ( float x, float y, float z );
    Matrix44   &CreateScale            ( const Vector3 &s )         { return CreateScale(s.x, s.y, s.z); }
    Matrix44   &CreateTranslationScale ( const Vector3 &t, const Vector3 &s );
    Matrix44   &CreateShear            ( float a, float b, float c );
    Matrix44   &CreateShear            ( const Vector3 &v )         { return CreateShear(v.x, v.y, v.z); }
    Matrix44   &CreateRotation         ( const Quaternion &q );
    Matrix44   &CreateTransfo          ( const Vector3 &t, const Quaternion &q );
    Matrix44   &CreateTransfo          ( const Vector3 &t, const Quaternion &q, const Vector3 &s );
    Matrix44   &CreateTransfo          ( const Vector3 &t, const Quaternion &q, float s );
    Matrix44   &CreateTransfo          ( const Vector3 &t, const Quaternion &q, const Vector3 &s, const Vector3 &vShear );

    // Projections (eye looks down -Z, clip w = -z; depth -w..+w unless bZeroToOne asks for 0..+w)
    Matrix44   &CreatePersp            ( float l, float r, float b, float t, float n, float f );
    Matrix44   &CreatePersp            ( float a, float fAngle, float n, float f, bool bZeroToOne ); // fAngle: half vertical field of view
    Matrix44   &CreatePerspTile        ( float a, float fAngle, float n, float f, float x0, float y0, float x1, float y1 );
    Matrix44   &CreatePerspStereo      ( float a, float fAngle, float n, float f, float fShift, float fFocus );
    Matrix44   &CreateOrtho            ( const Vector2 &vMin, const Vector2 &vMax, float n, float f, bool bZeroToOne );
    Matrix44   &CreateOblique          ( const Matrix44 &m, const Plane &oPlane, bool bZeroToOne ); // clip depth from a plane

    // Placements
    Matrix44   &CreateLookAt                ( const Vector3 &vEye, const Vector3 &vTarget, const Vector3 &vUp ); // local +Z toward the target
    Matrix44   &CreatePointBillboardTransfo ( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vUp, const Vector3 &vScale );
    Matrix44   &CreatePointBillboardTransfo ( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vUp, float fScale );
    Matrix44   &CreateAxisBillboardTransfo  ( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vAxis, const Vector3 &vScale );
    Matrix44   &CreateAxisBillboardTransfo  ( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vAxis, float fScale );

    // Decomposition and inversion
    bool        ExtractTransfo  ( Vector3 &t, Quaternion &q, Vector3 &vScale, Vector3 &vShear ) const;
    bool        Invert          ( );                                // exact-zero pivot fails and leaves the matrix alone
    bool        SetInverse      ( const Matrix44 &m )               { *this = m; return Invert(); }

    // Transforms
    Vector3     TransformVector33 ( const Vector3 &v ) const;       // direction: 3x3 block
    Vector3     TransformVector34 ( const Vector3 &p ) const;       // affine point
    Vector3     TransformVector44 ( const Vector3 &p ) const;       // projective point, divided by w' unless w' is 0
    Vector4     TransformVector44 ( const Vector4 &v ) const;       // no division
    // Strided arrays of Vector3 (strides in bytes; in place allowed when src = dst with equal strides)
    void        BatchTransformVector33 ( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const;
    void        BatchTransformVector34 ( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const;
    void        BatchTransformVector44 ( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const;

    float       e[16];
};

}} // namespace Corvane::EngineCore
