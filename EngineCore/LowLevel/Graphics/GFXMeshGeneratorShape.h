#pragma once
// The mesh generator's vertex writer: makes a static vertex buffer of an exact vertex count, takes
// the vertices in order (normals left for the finishing unless given), installs the buffer in a
// subset as SetVB does and runs the finishing sequence. Internal to the generator.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXMeshGeneratorShape
{
public:
    enum Finish : uint8_t
    {
        kFinishNone,            // lines: no index buffer
        kFinishFlat,            // ComputeNormals, BuildIB, OptimizeIB
        kFinishAverage,         // ComputeNormals, AverageNormals, BuildIB, OptimizeIB
        kFinishSmooth,          // ComputeNormals, SmoothNormals (45 degrees), BuildIB, OptimizeIB
        kFinishIndexOnly,       // BuildIB, OptimizeIB (normals given)
    };

                        GFXMeshGeneratorShape   ( )             = default;
                       ~GFXMeshGeneratorShape   ( );            // drops a buffer not installed

    // False for 0 or more than the generator's limit, or a buffer that cannot be made (pError: logged then)
    bool                Begin                   ( GFXVertexBuffer::VertexFormat e, uint64_t iCount, const char *pError = nullptr );
    void                Add                     ( const Vector3 &p, float u, float v );
    void                Add                     ( const Vector3 &p, float u, float v, const Vector3 &n );
    void                AddColored              ( const Vector3 &p, GFXColor c );
    bool                Install                 ( GFXMeshSubset *pSubset, GFXMeshSubset::PrimitiveType e, Finish eFinish );     // every vertex written first
    static void         RunFinish               ( GFXMeshSubset *pSubset, Finish eFinish );

private:
                        GFXMeshGeneratorShape   ( const GFXMeshGeneratorShape & ) = delete;
    GFXMeshGeneratorShape &operator=            ( const GFXMeshGeneratorShape & ) = delete;

    GFXVertexBuffer    *pVB                     = nullptr;
    uint32_t            iCount                  = 0;
    uint32_t            iNext                   = 0;
};

}} // namespace Corvane::EngineCore
