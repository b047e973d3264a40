#pragma once
// Direct3D 11, its compiler and D3DX 11 declarations used by the engine (see D3DTypes.h).

#include "Platform/Direct3D/D3DTypes.h"

enum D3D_FEATURE_LEVEL : uint32_t
{
    D3D_FEATURE_LEVEL_9_1   = 0x9100,
    D3D_FEATURE_LEVEL_9_2   = 0x9200,
    D3D_FEATURE_LEVEL_9_3   = 0x9300,
    D3D_FEATURE_LEVEL_10_0  = 0xa000,
    D3D_FEATURE_LEVEL_10_1  = 0xa100,
    D3D_FEATURE_LEVEL_11_0  = 0xb000,
};

// Compiler flag: accept the older language forms
constexpr UINT D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY = 4096;

struct ID3D11ClassLinkage;
struct ID3D11VertexShader : IUnknown { };
struct ID3D11PixelShader  : IUnknown { };

struct ID3D11Device : IUnknown
{
    virtual HRESULT CreateVertexShader  ( const void *pShaderBytecode, SIZE_T iBytecodeLength, ID3D11ClassLinkage *pClassLinkage,
                                          ID3D11VertexShader **ppVertexShader ) = 0;
    virtual HRESULT CreatePixelShader   ( const void *pShaderBytecode, SIZE_T iBytecodeLength, ID3D11ClassLinkage *pClassLinkage,
                                          ID3D11PixelShader **ppPixelShader ) = 0;
};

struct D3D_SHADER_MACRO { const char *Name; const char *Definition; };
using D3D10_SHADER_MACRO = D3D_SHADER_MACRO;
struct ID3DInclude;
using ID3D10Include = ID3DInclude;
struct ID3DX11ThreadPump;

using PFN_D3DCompile                = HRESULT (*)( const void *pSrcData, SIZE_T iSrcDataSize, const char *pSourceName,
                                                   const D3D_SHADER_MACRO *pDefines, ID3DInclude *pInclude, const char *pEntrypoint,
                                                   const char *pTarget, UINT iFlags1, UINT iFlags2, ID3DBlob **ppCode,
                                                   ID3DBlob **ppErrorMsgs );
using PFN_D3DX11CompileFromMemory   = HRESULT (*)( const char *pSrcData, SIZE_T iSrcDataLen, const char *pFileName,
                                                   const D3D10_SHADER_MACRO *pDefines, ID3D10Include *pInclude,
                                                   const char *pFunctionName, const char *pProfile, UINT iFlags1, UINT iFlags2,
                                                   ID3DX11ThreadPump *pPump, ID3D10Blob **ppShader, ID3D10Blob **ppErrorMsgs,
                                                   HRESULT *pHResult );
