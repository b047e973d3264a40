#pragma once
// Our own declarations of the Direct3D interfaces the engine calls, written from what the engine
// expects of them (no platform header is read or copied). Direct3D cannot run on this platform:
// the back-ends compile against these declarations and tests drive them through recording
// stand-ins. Interfaces are abstract classes with COM-style reference counting and only the methods
// the engine calls; numeric values are the engine's where it fixes them, else merely distinct.
// This file: the basic types shared by both versions.

#include <cstddef>
#include <cstdint>

using HRESULT   = int32_t;
using DWORD     = uint32_t;
using UINT      = uint32_t;
using ULONG     = uint32_t;
using SIZE_T    = size_t;
using BOOL      = int32_t;
using D3DCOLOR  = uint32_t;                              // 0xAARRGGBB

struct RECT { int32_t left, top, right, bottom; };

constexpr HRESULT S_OK          = 0;
constexpr HRESULT D3D_OK        = 0;
constexpr HRESULT E_FAIL        = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG  = HRESULT(0x80070057u);

inline bool SUCCEEDED( HRESULT hr )    { return hr >= 0; }
inline bool FAILED( HRESULT hr )       { return hr < 0; }

// Reference counting of every interface
struct IUnknown
{
    virtual ULONG   AddRef          ( ) = 0;
    virtual ULONG   Release         ( ) = 0;                // at zero the object is gone
protected:
    virtual        ~IUnknown        ( ) = default;
};

// A block of bytes (compiled code or a message)
struct ID3D10Blob : IUnknown
{
    virtual void   *GetBufferPointer( ) = 0;
    virtual SIZE_T  GetBufferSize   ( ) = 0;
};
using ID3DBlob = ID3D10Blob;
