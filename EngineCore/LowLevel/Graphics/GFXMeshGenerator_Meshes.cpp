// Whole meshes of the mesh generator: new subsets appended to a mesh, its other subsets untouched.
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGeneratorShape.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Shape = GFXMeshGeneratorShape;

constexpr float kTwoPi = 6.2831853f;

} // namespace

bool GFXMeshGenerator::GenerateQuad( GFXMesh *pMesh )
{
    GFXMeshSubset *s = pMesh ? pMesh->CreateSubset() : nullptr;
    if (s == nullptr) return false;
    // The cell size equals both sides, so this is a single cell of four triangles, 12 vertices,
    // from -0.5 to 0.5 in x and y.
    return GeneratePlane(s, Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Sky box

bool GFXMeshGenerator::GenerateVRCube( GFXMesh *pMesh, const Vector3 &vSize )
{
    // Per face, per vertex: the signs of the corner, then the texture coordinate. Faces point inward.
    static const int8_t kFaces[6][6][5] = {
        { { 1, 1,-1, 1,1 }, {-1, 1,-1, 0,1 }, {-1,-1,-1, 0,0 }, {-1,-1,-1, 0,0 }, { 1,-1,-1, 1,0 }, { 1, 1,-1, 1,1 } },     // -z
        { { 1, 1, 1, 1,1 }, { 1, 1,-1, 0,1 }, { 1,-1,-1, 0,0 }, { 1,-1,-1, 0,0 }, { 1,-1, 1, 1,0 }, { 1, 1, 1, 1,1 } },     // +x
        { { 1, 1, 1, 0,1 }, { 1,-1, 1, 0,0 }, {-1,-1, 1, 1,0 }, {-1,-1, 1, 1,0 }, {-1, 1, 1, 1,1 }, { 1, 1, 1, 0,1 } },     // +z
        { {-1, 1, 1, 0,1 }, {-1,-1, 1, 0,0 }, {-1,-1,-1, 1,0 }, {-1,-1,-1, 1,0 }, {-1, 1,-1, 1,1 }, {-1, 1, 1, 0,1 } },     // -x
        { { 1, 1, 1, 1,1 }, {-1, 1, 1, 0,1 }, {-1, 1,-1, 0,0 }, {-1, 1,-1, 0,0 }, { 1, 1,-1, 1,0 }, { 1, 1, 1, 1,1 } },     // +y
        { { 1,-1, 1, 1,0 }, { 1,-1,-1, 1,1 }, {-1,-1,-1, 0,1 }, {-1,-1,-1, 0,1 }, {-1,-1, 1, 0,0 }, { 1,-1, 1, 1,0 } },     // -y
    };
    if (pMesh == nullptr) return false;

    // Every subset and buffer first: nothing is filled unless all six could be made.
    GFXMeshSubset *aSubsets[6] = { };
    // Until it is installed, each buffer belongs to its writer, whose destructor releases it, so
    // an early return below leaks none. Subsets created by then stay in the mesh.
    Shape aShapes[6];
    for (int f = 0; f < 6; ++f)
    {
        aSubsets[f] = pMesh->CreateSubset();
        if (aSubsets[f] == nullptr) return false;
    }
    for (Shape &o : aShapes)
        if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 6)) return false;

    const Vector3 h = vSize / 2.0f;
    for (int f = 0; f < 6; ++f)
    {
        for (const int8_t *e : kFaces[f])
            aShapes[f].Add(Vector3(e[0] * h.x, e[1] * h.y, e[2] * h.z), float(e[3]), float(e[4]));
        // The result can be ignored: Begin succeeded for all six, and Install returns false only
        // without a buffer.
        aShapes[f].Install(aSubsets[f], GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Perspective-correction grid

bool GFXMeshGenerator::GeneratePerspectiveCorrectionPlane( GFXMesh *pMesh )
{
    GFXMeshSubset *s = pMesh ? pMesh->CreateSubset() : nullptr;
    if (s == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 1536)) return false;

    // Grid points move by a sine of their coordinate: cells near the centre grow, the outline stays.
    auto Add = [&]( int x, int y ) {
        const float fx = float(x), fy = float(y);
        // The texture coordinate comes from the unmoved point. x = 4 moves to 4 + sin(pi / 2) = 5
        // but keeps u = 12 / 16 = 0.75; x = 1 moves to about 1.38; x = 8 stays, as sin(pi) is 0 up
        // to rounding.
        o.Add(Vector3(fx + std::sin(kTwoPi * fx / 16.0f), fy + std::sin(kTwoPi * fy / 16.0f), 0.0f), (fx + 8.0f) / 16.0f, 1.0f - (fy + 8.0f) / 16.0f);
    };
    // T and R are a cell's upper and right edges, so -7 to 8 covers the grid from -8 to 8: 16 x 16
    // cells of 6 vertices fill the 1536 exactly.
    for (int T = -7; T <= 8; ++T)
    {
        const int B = T - 1;
        for (int R = -7; R <= 8; ++R)
        {
            const int L = R - 1;
            Add(R, T); Add(L, T); Add(L, B);
            Add(R, B); Add(R, T); Add(L, B);
        }
    }
    return o.Install(s, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

// ---------------------------------------------------------------------------------------------
// Height map

bool GFXMeshGenerator::GenerateHeightMap( GFXMesh *pMesh, const Vector3 &vScale, uint32_t iWidth, uint32_t iHeight,
                                          const uint8_t *pHeights, uint32_t iSampleCount, uint32_t iChunkSize )
{
    if (pMesh == nullptr || pHeights == nullptr || iWidth == 0 || iHeight == 0 || iChunkSize == 0) return false;
    const uint64_t iCells = uint64_t(iWidth) * iHeight;
    // The order of the tests matters: iSampleCount has 32 bits, so once it covers iCells, 6 *
    // iCells cannot overflow. The limit allows 2796202 cells, and testing it here refuses a larger
    // map before any subset is added.
    if (iSampleCount < iCells || 6 * iCells > kMaxVertices) return false;

    const uint32_t cw = std::min(iChunkSize, iWidth), ch = std::min(iChunkSize, iHeight);
    // Marks where the new subsets begin, so that the finishing below leaves those already in the
    // mesh alone.
    const uint32_t iFirstSubset = pMesh->GetSubsetCount();

    auto Sample = [&]( int64_t x, int64_t y ) {
        // Coordinates outside the map take the nearest edge sample. They are signed, so that
        // corner 0 can ask for -1 and be clamped to 0 instead of wrapping to a huge index.
        x = std::clamp<int64_t>(x, 0, iWidth - 1);
        y = std::clamp<int64_t>(y, 0, iHeight - 1);
        return float(pHeights[uint64_t(y) * iWidth + uint64_t(x)]);
    };
    // Corner (X, Y) averages the four samples around it, centred on the map.
    auto Corner = [&]( uint32_t X, uint32_t Y ) {
        const int64_t x = X, y = Y;
        // A 2 x 1 map of samples 10 and 20 with scale 1 gives heights 10, 15 and 20 at corners 0,
        // 1 and 2, placed at x = -1, 0 and 1. Corners use map coordinates, so neighbouring chunks
        // agree along their border.
        const float h = vScale.y * (Sample(x - 1, y - 1) + Sample(x, y - 1) + Sample(x - 1, y) + Sample(x, y)) / 4.0f;
        return Vector3(vScale.x * (float(X) - float(iWidth) / 2.0f), h, vScale.z * (float(Y) - float(iHeight) / 2.0f));
    };

    SetProgressStep(0);
    SetProgressMaxPosition(uint32_t(iCells));
    SetProgressPosition(0);
    uint32_t iDone = 0;
    const float fInvChunk = 1.0f / float(iChunkSize);
    for (uint32_t x0 = 0; x0 < iWidth; x0 += cw)
    {
        const uint32_t x1 = std::min(x0 + cw, iWidth);
        for (uint32_t y0 = 0; y0 < iHeight; y0 += ch)
        {
            const uint32_t y1 = std::min(y0 + ch, iHeight);
            GFXMeshSubset *s = pMesh->CreateSubset();
            if (s == nullptr) return false;
            Shape o;
            if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 6ull * (x1 - x0) * (y1 - y0))) return false;
            // Texture coordinates count from the chunk's start in units of iChunkSize, u along y
            // and v along x. Width 100 in chunks of 64 leaves a last chunk of 36 cells, whose v
            // stops at 0.5625.
            auto Add = [&]( uint32_t X, uint32_t Y ) { o.Add(Corner(X, Y), float(Y - y0) * fInvChunk, float(X - x0) * fInvChunk); };
            for (uint32_t x = x0; x < x1; ++x)
                for (uint32_t y = y0; y < y1; ++y)
                {
                    Add(x, y); Add(x + 1, y + 1); Add(x + 1, y);
                    Add(x, y + 1); Add(x + 1, y + 1); Add(x, y);
                    SetProgressPosition(++iDone);
                }
            // Finishing is left to the phases below, which run once every chunk has its vertices.
            o.Install(s, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishNone);
        }
    }

    // Finishing, one phase over every chunk at a time: normals are averaged within a chunk only.
    SetProgressStep(1);
    SetProgressMaxPosition(4);
    SetProgressPosition(0);
    const uint32_t iEnd = pMesh->GetSubsetCount();
    // The four loops follow the sequence of kFinishAverage: averaging needs the computed normals,
    // and the index buffer must exist before it is optimised.
    for (uint32_t i = iFirstSubset; i < iEnd; ++i) pMesh->GetSubsetAt(i)->ComputeNormals();
    SetProgressPosition(1);
    for (uint32_t i = iFirstSubset; i < iEnd; ++i) pMesh->GetSubsetAt(i)->AverageNormals();
    SetProgressPosition(2);
    for (uint32_t i = iFirstSubset; i < iEnd; ++i) pMesh->GetSubsetAt(i)->BuildIB();
    SetProgressPosition(3);
    for (uint32_t i = iFirstSubset; i < iEnd; ++i) pMesh->GetSubsetAt(i)->OptimizeIB();
    SetProgressPosition(4);
    pMesh->ComputeBoundingVolumes();
    return true;
}

}} // namespace Corvane::EngineCore
