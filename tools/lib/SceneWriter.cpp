/*
 * Builds a scene from an XML description and saves it, with its models and terrain maps, into a
 * work folder through the engine's authoring mode. Build checks the text, parses it into a tree,
 * starts the kernel and lets Builder::Run walk the root's children in file order, so a model must
 * precede the objects that copy it. Builder turns elements into engine calls and hands a terrain
 * to SceneWriter::AddTerrain, which makes the chunks, the tree, the maps and the vegetation in
 * that order. The first failure ends the run with its message in sError. Engine objects are
 * reference counted and have to be released before the kernel shuts down.
 */
#include "tools/lib/SceneWriter.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "tools/lib/DDSWriter.h"
#include "tools/lib/SceneDescriptionCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace Corvane { namespace Tools {

using namespace EngineCore;

// This text, the table in SceneDescriptionCheck.cpp and Builder describe the same format. A new
// attribute has to be added to the table as well as read by Builder, or the check refuses it
// before Builder sees it.
const char *const SceneWriter::kFormat =
    "Description (XML; colours are 0xRRGGBBAA, vectors are numbers separated by spaces):\n"
    "  <scene name=\"Level\">                   the scene's name (\"Pack/Level\" saves Scenes/Pack/Level.scn)\n"
    "    <settings fogDensity=\"\" fogColor=\"\" ambientColor=\"\" backgroundColor=\"\" shadowAmbientColor=\"\"\n"
    "              skyBoxColor=\"\" gamma=\"\" contrast=\"\" bloomExposure=\"\" bloomThreshold=\"\"/>\n"
    "    <background texture=\"Name\"/>         a texture by name\n"
    "    <skybox negx=\"\" negy=\"\" negz=\"\" posx=\"\" posy=\"\" posz=\"\"/>   textures by name\n"
    "    <model name=\"Crate\"> one object </model>   an object model, saved as Models/Crate.mdo\n"
    "    <dummy/> <camera fov=\"0.5\"/> <light type=\"point|directional\" color=\"\"/>\n"
    "    <group> objects </group>\n"
    "    <terrain chunks=\"4 4\" width=\"32\" vertices=\"17\" relief=\"4\" origin=\"x y z\" slope=\"sx sz\" maps=\"Name\">\n"
    "              a grid of chunks along X then Z from (x, z) with a rolling relief of that amplitude\n"
    "              around height y, tilted by the slope (height per metre along X and Z; vertices 2 to\n"
    "              255); maps: an albedo map per tree node, written as\n"
    "              Resources/Textures/<Name><node>.dds. Inside, up to one of each:\n"
    "      <grass texture=\"Name\" count=\"50\" size=\"w h\" viewDistance=\"30\" color=\"\"/>   grass on every chunk\n"
    "      <vegetation model=\"Tree\" count=\"3\" size=\"w h\" viewDistance=\"80\"/>   model copies on every chunk\n"
    "    </terrain>\n"
    "  </scene>\n"
    "Every object element takes: id (kept when given, else the next free one), tag, model (an object\n"
    "model named earlier in the file: the object is a copy of it), position=\"x y z\", angles=\"x y z\"\n"
    "(radians), scale=\"x y z\"; a camera with active=\"true\" becomes the scene's active camera: the\n"
    "player shows the scene through it when the game gives its user no camera of its own (a user\n"
    "camera model, or a script's choice).\n"
    "The description is read strictly: malformed XML, an element or attribute not listed here, or\n"
    "a value that does not parse as its kind stops the tool with the line at fault.\n";

namespace {

const char *Attr( const XMLNode *n, const char *pName )
{
    return n->Attribute(pName);
}

// False for a missing attribute, which callers use to leave a default alone. It tolerates trailing
// text because SceneDescriptionCheck has already been strict; on failure the first entries of pOut
// may have been overwritten.
bool ParseFloats( const char *p, float *pOut, int iCount )
{
    if (p == nullptr) return false;
    for (int i = 0; i < iCount; ++i)
    {
        char *pEnd = nullptr;
        pOut[i] = std::strtof(p, &pEnd);
        if (pEnd == p) return false;
        p = pEnd;
    }
    return true;
}

bool ParseColor( const char *p, GFXColor &c )
{
    if (p == nullptr) return false;
    char *pEnd = nullptr;
    // Base 0 matches the check, so both read the same number from the same text.
    const unsigned long v = std::strtoul(p, &pEnd, 0);
    if (pEnd == p) return false;
    c.SetR8G8B8A8(uint32_t(v));
    return true;
}

class Builder
{
public:
    Builder( std::string &sError, const std::string &sWorkFolder ) : sError(sError), sWorkFolder(sWorkFolder) { }

    Scene      *pScene = nullptr;
    std::map<std::string, ObjectModel *> aModels;

    // Keeps the first message, so an outer caller's more general one cannot hide the cause, and
    // returns false so that callers can write return Fail(...). It depends on sError being empty
    // when the run starts, which a passed check ensures.
    bool Fail( const std::string &s ) { if (sError.empty()) sError = s; return false; }

    // A texture named in the file: registered by name, its file need not be at hand
    GFXTexture *Texture( const char *pName )
    {
        ResourceFactory *f = Resource::GetFactory();
        // A missing or empty name gives null, which SetTexture takes as nothing to set. A non-null
        // result carries a reference that the caller releases.
        if (pName == nullptr || *pName == 0 || f == nullptr) return nullptr;
        Resource *r = f->CreatePersistantResource(Resource::kTypeTexture, String(pName));
        return r ? static_cast<GFXTexture *>(r) : nullptr;
    }

    static uint32_t TypeOf( const String &s )
    {
        if (s == "dummy")  return Object::kTypeDummy;
        if (s == "camera") return Object::kTypeCamera;
        if (s == "light")  return Object::kTypeLight;
        if (s == "group")  return Object::kTypeGroup;
        return 0xFFFFFFFFu;
    }

    // An object of the element, not yet in the scene; one reference for the caller
    Object *MakeObject( const XMLNode *n, uint32_t iDepth )
    {
        const uint32_t iType = TypeOf(n->GetName());
        ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
        // The depth limit bounds the recursion through nested groups: scene children start at 0
        // and each group adds 1, so depth 32 is still built and 33 fails.
        if (iType == 0xFFFFFFFFu || f == nullptr || iDepth > 32) { Fail("unknown element <" + std::string(n->GetName().GetSafeBuffer()) + ">"); return nullptr; }
        int iID = 0;
        // 0 stands for no ID, whether the attribute is missing or says 0; AddObject then lets the
        // scene choose one.
        if (!n->Attribute("id", &iID) || iID < 0) iID = 0;
        Object *p = nullptr;
        if (const char *pModel = Attr(n, "model"))
        {
            // aModels holds just the models that Run has met so far, so a name used before its
            // model element is unknown here.
            auto it = aModels.find(pModel);
            if (it == aModels.end()) { Fail(std::string("unknown model ") + pModel); return nullptr; }
            p = f->CreateObject(it->second, uint32_t(iID));
        }
        else p = f->CreateObject(iType, uint32_t(iID));
        if (p == nullptr) { Fail("out of memory"); return nullptr; }

        float v[3];
        // ParseFloats returns false for an attribute that is left out, so the object keeps the
        // transform it was created with.
        if (ParseFloats(Attr(n, "position"), v, 3)) p->GetTransform().SetTranslation(v[0], v[1], v[2], Transform::kParentSpace);
        if (ParseFloats(Attr(n, "angles"), v, 3))
        {
            Quaternion q;
            q.SetAngles(v[0], v[1], v[2]);
            p->GetTransform().SetRotation(q, Transform::kParentSpace);
        }
        if (ParseFloats(Attr(n, "scale"), v, 3)) p->GetTransform().SetScale(Vector3(v[0], v[1], v[2]));
        if (ObjectCameraAttributes *c = p->GetCameraAttributes())
            if (ParseFloats(Attr(n, "fov"), v, 1)) c->SetFov(v[0]);
        if (ObjectLightAttributes *l = p->GetLightAttributes())
        {
            const char *pType = Attr(n, "type");
            l->SetType(pType && std::strcmp(pType, "directional") == 0 ? ObjectLightAttributes::kTypeDirectional : ObjectLightAttributes::kTypePoint);
            GFXColor c;
            if (ParseColor(Attr(n, "color"), c)) l->SetColor(c);
        }
        if (ObjectGroupAttributes *g = p->GetGroupAttributes())
            for (XMLNode *s = n->FirstChild(); s; s = s->NextSiblingElement(nullptr))
            {
                Object *pSub = MakeObject(s, iDepth + 1);
                // Dropping the half-built group here keeps a failure deep inside from leaking its
                // ancestors, as each level releases its own object on the way out.
                if (pSub == nullptr) { p->Release(); return nullptr; }
                g->AddSubObject(pSub, false);
                pSub->Release();
            }
        return p;
    }

    // Ids and tags of an object added to the scene, and of its group's objects in order
    void Name( const XMLNode *n, Object *p )
    {
        // Tags are stored in the scene by object ID, so this must run after the scene has accepted
        // the object and its ID is final.
        if (const char *pTag = Attr(n, "tag")) pScene->AddObjectTag(String(pTag), p->GetID());
        if (const char *pActive = Attr(n, "active"))
            if (std::strcmp(pActive, "true") == 0 && p->GetCameraAttributes()) pScene->SetActiveCamera(p);
        const ObjectGroupAttributes *g = p->GetGroupAttributes();
        uint32_t i = 0;
        // Child k of the element is paired with object k of the group; the count test ends the
        // walk if the group holds fewer objects than the element has children.
        for (XMLNode *s = n->FirstChild(); g && s && i < g->GetSubObjectCount(); s = s->NextSiblingElement(nullptr), ++i)
            Name(s, g->GetSubObjectAt(i));
    }

    bool AddObject( const XMLNode *n )
    {
        Object *p = MakeObject(n, 0);
        if (p == nullptr) return false;
        // With an ID the object and its group's objects keep theirs (each needs one); without, the
        // scene numbers them all.
        bool bAdded = false;
        if (p->GetID() != 0)
        {
            bAdded = pScene->RestoreObject(p);
            // Moves the scene's next free ID on after an explicit one was used, so that a later
            // object without an ID does not collide with it.
            pScene->ComputeNextValidObjectID();
        }
        else bAdded = pScene->AddObject(p);
        // Read before the failure path releases p, which may destroy the object while the message
        // still needs its ID.
        const uint32_t iID = p->GetID();
        if (!bAdded)
        {
            p->Release();
            return Fail("object ID " + std::to_string(iID) + " is taken, or an object inside a group with an ID has none");
        }
        Name(n, p);
        p->Release();
        return true;
    }

    // Builds the object without placing it in the scene, makes it the default object of a new
    // model of the same type and saves that model. Tag and active have no effect inside a model,
    // because Name runs just for objects added to the scene.
    bool AddModel( const XMLNode *n )
    {
        const char *pName = Attr(n, "name");
        XMLNode *pObjectNode = n->FirstChild();
        if (pName == nullptr || pObjectNode == nullptr) return Fail("a model needs a name and one object");
        Object *p = MakeObject(pObjectNode, 0);
        if (p == nullptr) return false;
        ObjectModelFactory *f = Kernel::GetInstance()->GetObjectModelFactory();
        ObjectModel *m = f ? f->CreateObjectModel(p->GetType()) : nullptr;
        bool bOk = m && m->UpdateDefaultObject(p);
        p->Release();
        if (!bOk) { if (m) m->Release(); return Fail(std::string("could not build model ") + pName); }
        m->SetName(String(pName));
        std::error_code e;
        // A model name may contain folders: "Props/Crate" needs Models/Props to exist first. The
        // error code is there to avoid an exception.
        std::filesystem::create_directories(std::filesystem::path(sWorkFolder + "/Models/" + pName).parent_path(), e);
        if (!m->SaveToDisk()) { m->Release(); return Fail(std::string("could not save model ") + pName); }
        // The map keeps the creation reference, so later elements can copy the model; Build
        // releases the map's models after the run.
        aModels[pName] = m;
        return true;
    }

    void Settings( const XMLNode *n )
    {
        float f = 0.0f;
        GFXColor c;
        if (ParseFloats(Attr(n, "fogDensity"), &f, 1)) pScene->SetFogDensity(f);
        if (ParseColor(Attr(n, "fogColor"), c)) pScene->SetFogColor(c);
        if (ParseColor(Attr(n, "ambientColor"), c)) pScene->SetAmbientColor(c);
        if (ParseColor(Attr(n, "backgroundColor"), c)) pScene->SetBackgroundColor(c);
        if (ParseColor(Attr(n, "shadowAmbientColor"), c)) pScene->SetShadowAmbientColor(c);
        if (ParseColor(Attr(n, "skyBoxColor"), c)) pScene->SetSkyBoxColor(c);
        if (ParseFloats(Attr(n, "gamma"), &f, 1)) pScene->SetGammaMaster(f);
        if (ParseFloats(Attr(n, "contrast"), &f, 1)) pScene->SetContrastMaster(f);
        if (ParseFloats(Attr(n, "bloomExposure"), &f, 1)) pScene->SetBloomExposure(f);
        if (ParseFloats(Attr(n, "bloomThreshold"), &f, 1)) pScene->SetBloomThreshold(f);
    }

    // Takes over the reference that Texture returned and drops it after the setter. For null the
    // setter is not called, so an omitted skybox side stays as it was.
    void SetTexture( GFXTexture *p, void (Scene::*pSet)( GFXTexture * ) )
    {
        if (p == nullptr) return;
        (pScene->*pSet)(p);
        p->Release();
    }

    bool Run( const XMLNode *pRoot )
    {
        for (XMLNode *n = pRoot->FirstChild(); n; n = n->NextSiblingElement(nullptr))
        {
            const String &s = n->GetName();
            if (s == "settings") Settings(n);
            else if (s == "background") SetTexture(Texture(Attr(n, "texture")), &Scene::SetBackgroundTexture);
            else if (s == "skybox")
            {
                SetTexture(Texture(Attr(n, "negx")), &Scene::SetSkyBoxTextureNegativeX);
                SetTexture(Texture(Attr(n, "negy")), &Scene::SetSkyBoxTextureNegativeY);
                SetTexture(Texture(Attr(n, "negz")), &Scene::SetSkyBoxTextureNegativeZ);
                SetTexture(Texture(Attr(n, "posx")), &Scene::SetSkyBoxTexturePositiveX);
                SetTexture(Texture(Attr(n, "posy")), &Scene::SetSkyBoxTexturePositiveY);
                SetTexture(Texture(Attr(n, "posz")), &Scene::SetSkyBoxTexturePositiveZ);
            }
            else if (s == "model") { if (!AddModel(n)) return false; }
            else if (s == "terrain") { if (!AddTerrain(n)) return false; }
            else if (!AddObject(n)) return false;
        }
        return true;
    }

private:
    static bool ParseLayer( const XMLNode *n, SceneWriter::Layer &o )
    {
        int iCount = 0;
        // The count is required, while a missing viewDistance, size or color keeps the value the
        // Layer came with.
        if (!n->Attribute("count", &iCount) || iCount < 0 || iCount > 4096) return false;
        o.iCount = uint32_t(iCount);
        if (Attr(n, "viewDistance") && !ParseFloats(Attr(n, "viewDistance"), &o.fViewDistance, 1)) return false;
        if (Attr(n, "size") && !ParseFloats(Attr(n, "size"), o.aSize, 2)) return false;
        GFXColor c;
        if (ParseColor(Attr(n, "color"), c)) o.iColor = c.GetR8G8B8A8();
        return true;
    }

    bool AddTerrain( const XMLNode *n )
    {
        SceneWriter::TerrainOptions o;
        // Counts are read as floats because ParseFloats is the shared reader; they become integers
        // after the range tests below.
        float aCounts[2] = { 2, 2 }, fVertices = 17.0f;
        if (Attr(n, "chunks") && !ParseFloats(Attr(n, "chunks"), aCounts, 2)) return Fail("terrain chunks must be two numbers");
        if (Attr(n, "width")) ParseFloats(Attr(n, "width"), &o.fWidth, 1);
        if (Attr(n, "vertices")) ParseFloats(Attr(n, "vertices"), &fVertices, 1);
        if (Attr(n, "relief")) ParseFloats(Attr(n, "relief"), &o.fRelief, 1);
        if (Attr(n, "origin") && !ParseFloats(Attr(n, "origin"), o.aOrigin, 3)) return Fail("terrain origin must be three numbers");
        if (Attr(n, "slope") && !ParseFloats(Attr(n, "slope"), o.aSlope, 2)) return Fail("terrain slope must be two numbers");
        if (const char *p = Attr(n, "maps")) o.sMaps = p;
        // The tests are written as a negated range so that a NaN fails too. They come before the
        // casts, since converting a float outside the range of uint32_t is undefined.
        if (!(aCounts[0] >= 1 && aCounts[0] <= 64 && aCounts[1] >= 1 && aCounts[1] <= 64)) return Fail("terrain chunks must be 1 to 64 per side");
        if (!(fVertices >= 2.0f && fVertices <= 255.0f)) return Fail("terrain width or vertices out of range");
        // The casts drop fractions: chunks="4.7 2" gives 4 by 2. The width is not tested here but
        // in SceneWriter::AddTerrain.
        o.iChunksX = uint32_t(aCounts[0]);
        o.iChunksZ = uint32_t(aCounts[1]);
        o.iVertices = uint32_t(fVertices);
        const char *pGrass = nullptr;
        for (XMLNode *c = n->FirstChild(); c; c = c->NextSiblingElement(nullptr))
        {
            if (c->GetName() == "grass")
            {
                pGrass = Attr(c, "texture");
                // A count above 0 shows that grass was already read, so a second grass element
                // fails. That test must come before ParseLayer, which overwrites the count.
                if (o.oGrass.iCount > 0 || pGrass == nullptr || *pGrass == 0 || !ParseLayer(c, o.oGrass) || o.oGrass.iCount == 0)
                    return Fail("a terrain's grass needs one texture and a count");
            }
            else if (c->GetName() == "vegetation")
            {
                auto it = Attr(c, "model") ? aModels.find(Attr(c, "model")) : aModels.end();
                // pModel doubles as the mark for a vegetation element already read. The pointer is
                // borrowed from aModels, which outlives this call, so it is not released here.
                if (o.pModel || it == aModels.end() || !ParseLayer(c, o.oModels) || o.oModels.iCount == 0)
                    return Fail("a terrain's vegetation needs one model named earlier and a count");
                o.pModel = it->second;
            }
            else return Fail("unknown element <" + std::string(c->GetName().GetSafeBuffer()) + "> in a terrain");
        }
        // Fetched after the loop, so the early returns above have no texture reference to give
        // back.
        o.pGrassTexture = pGrass ? Texture(pGrass) : nullptr;
        const bool bOk = SceneWriter::AddTerrain(*pScene, o, sWorkFolder, sError);
        if (o.pGrassTexture) o.pGrassTexture->Release();
        return bOk;
    }

    std::string &sError;
    const std::string sWorkFolder;
};

// A fixed pseudo-random sequence (numerical recipes' constants), so that files are reproducible
struct Sequence
{
    uint32_t    iState;
    explicit Sequence( uint32_t iSeed ) : iState(iSeed) { }
    // The state wraps modulo 2^32 and its upper 24 bits fit a float exactly, so the largest result
    // is 16777215/16777216 and 1 is not reached. Seed 1 gives state 1015568748 first, which is
    // about 0.2365.
    float       Next( ) { iState = iState * 1664525u + 1013904223u; return float(iState >> 8) / 16777216.0f; }   // [0, 1)
};

// Height depends on absolute x and z alone, so neighbouring chunks agree along their common border
// and the maps can recompute it without the stored heights. At x = z = 0 the waves add up to 1, so
// y 0 with relief 4 gives height 4.
float ReliefAt( const SceneWriter::TerrainOptions &o, float x, float z )
{
    return o.aOrigin[1] + o.fRelief * (std::sin(x * 0.05f) + std::cos(z * 0.07f)) + o.aSlope[0] * x + o.aSlope[1] * z;
}

// A node's albedo map: green low ground to earth on the heights (the terrain's range), a 4 m checker to show the detail;
// pixel columns run along Z and rows along X, as the node meshes' texture coordinates do
bool WriteNodeMap( const SceneWriter::TerrainOptions &o, const Box &oBox, float fLow, float fHigh, const std::string &sPath )
{
    const uint32_t n = o.iMapSize;
    std::vector<uint8_t> a(size_t(n) * n * 3);
    // The lower bound keeps flat terrain, where both heights are equal, from dividing by zero.
    const float fSpan = std::max(fHigh - fLow, 1e-3f);
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c)
        {
            // Samples pixel centres: over a box from 0 to 32 with 4 rows, row 0 lies at x = 4 and
            // row 3 at x = 28.
            const float x = oBox.min.x + (oBox.max.x - oBox.min.x) * (float(r) + 0.5f) / float(n);
            const float z = oBox.min.z + (oBox.max.z - oBox.min.z) * (float(c) + 0.5f) / float(n);
            const float t = std::min(std::max((ReliefAt(o, x, z) - fLow) / fSpan, 0.0f), 1.0f);
            // floor rather than truncation keeps the squares 4 m wide across zero, and the lowest
            // bit tells odd from even for negative sums too.
            const float k = ((int(std::floor(x / 4.0f)) + int(std::floor(z / 4.0f))) & 1) ? 1.0f : 0.85f;
            uint8_t *p = &a[(size_t(r) * n + c) * 3];
            // t runs from 0 to 1 and k is at most 1, so the channels go from 70, 120, 50 up to
            // 150, 130, 95 and fit a byte.
            p[0] = uint8_t(k * (70.0f + 80.0f * t));
            p[1] = uint8_t(k * (120.0f + 10.0f * t));
            p[2] = uint8_t(k * (50.0f + 45.0f * t));
        }
    return DDSWriter::WriteRGB(sPath, n, n, a.data());
}

// A vegetation layer over every chunk, with o.iCount anchors per chunk turned about Y
bool AddVegetation( Terrain &t, uint8_t iType, const SceneWriter::Layer &o, uint32_t iSeed, GFXTexture *pTexture, ObjectModel *pModel, float fWidth )
{
    uint32_t l = 0;
    if (!t.AddVegetationLayer(l)) return false;
    t.SetVegetationLayerTypeAt(l, iType);
    if (pTexture) t.SetVegetationLayerGrassTextureAt(l, pTexture);
    if (pModel) t.SetVegetationLayerMeshModelAt(l, pModel);
    t.SetVegetationLayerGrassSizeAt(l, Vector2(o.aSize[0], o.aSize[1]));
    t.SetVegetationLayerGrassViewDistanceAt(l, o.fViewDistance);
    if (iType == TerrainVegetationLayer::kTypeGrass) t.SetVegetationLayerGrassAlphaReferenceAt(l, 0.5f);
    GFXColor oColor;
    oColor.SetR8G8B8A8(o.iColor);
    t.SetVegetationLayerGrassColorAt(l, oColor);
    // The fixed seed repeats the same layout on each build. Grass and models get different seeds;
    // with the same one their anchors would fall on the same spots.
    Sequence q(iSeed);
    for (uint32_t c = 0; c < t.GetChunkCount(); ++c)
    {
        if (!t.AddChunkVegetationLayerInfluence(c, l)) return false;
        const Vector3 P = t.GetChunkPositionAt(c);
        for (uint32_t k = 0; k < o.iCount; ++k)
        {
            // Inside the chunk, off its very border
            const float dx = (q.Next() - 0.5f) * 0.96f * fWidth, dz = (q.Next() - 0.5f) * 0.96f * fWidth;
            // The four draws for an anchor come before the height test, so a skipped anchor does
            // not shift the random values of those after it. The scale lies from 0.7 to just under
            // 1.
            const float fTurn = q.Next() * 6.2831853f, fScale = 0.7f + 0.3f * q.Next();
            float h = 0.0f;
            // A point without terrain height is left out and not replaced, so a chunk can end up
            // with fewer anchors than the count.
            if (!t.GetHeight(P.x + dx, P.z + dz, h)) continue;
            // Unit vectors at right angles in the ground plane: a turn of 0 gives right (1, 0, 0)
            // and front (0, 0, 1).
            const Vector3 vRight(std::cos(fTurn), 0.0f, -std::sin(fTurn)), vFront(std::sin(fTurn), 0.0f, std::cos(fTurn));
            // Anchor positions are relative to the chunk position, in height as well, hence dx, dz
            // and h - P.y rather than world coordinates.
            if (!t.AddChunkVegetationAnchor(c, l, Vector3(dx, h - P.y, dz), vRight, Vector3(0.0f, 1.0f, 0.0f), vFront, fScale, oColor)) return false;
        }
    }
    return true;
}

} // namespace

bool SceneWriter::AddTerrain( Scene &oScene, const TerrainOptions &o, const std::string &sWorkFolder, std::string &sError )
{
    auto Fail = [&]( const std::string &s ) { if (sError.empty()) sError = s; return false; };
    // Repeats limits that Builder tests, since the options can also be filled in directly. A
    // failure further down leaves a partial terrain in the scene; Build then releases that scene
    // without saving it.
    if (!(o.iChunksX >= 1 && o.iChunksX <= 64 && o.iChunksZ >= 1 && o.iChunksZ <= 64)) return Fail("terrain chunks must be 1 to 64 per side");
    if (!(o.fWidth > 0.0f && o.fWidth <= 4096.0f) || !(o.iVertices >= 2 && o.iVertices <= 255)) return Fail("terrain width or vertices out of range");
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and
    // is refused. The size is ignored when no maps are wanted.
    if (!o.sMaps.empty() && (o.iMapSize < 1 || o.iMapSize > 1024 || (o.iMapSize & (o.iMapSize - 1)) != 0)) return Fail("terrain map size must be a power of two up to 1024");
    if (!oScene.CreateTerrain()) return Fail("could not create the terrain");
    Terrain &t = *oScene.GetTerrain();
    // The limit of 255 vertices makes this cast lossless, and the minimum of 2 keeps nv - 1 from
    // being a zero divisor below.
    const uint8_t nv = uint8_t(o.iVertices);
    // Node meshes step by the chunk width over the chunk size: one vertex per height
    t.SetChunkSize(uint8_t(nv - 1));
    std::vector<float> aHeights(size_t(nv) * nv);
    for (uint32_t r = 0; r < o.iChunksZ; ++r)
        for (uint32_t c = 0; c < o.iChunksX; ++c)
        {
            uint32_t i = 0;
            if (!t.AddChunk(i)) return Fail("could not add a terrain chunk");
            // With width 32, 17 vertices and origin 0, chunk c = 1, r = 0 starts at x = 32, z = 0
            // and has a step of 2. The last vertex of one chunk lies on the first of the next, so
            // the border is stored in both.
            const float x0 = o.aOrigin[0] + o.fWidth * float(c), z0 = o.aOrigin[2] + o.fWidth * float(r), fStep = o.fWidth / float(nv - 1);
            // Element r' x size + c': c' along Z, r' along X
            for (uint32_t a = 0; a < nv; ++a)
                for (uint32_t b = 0; b < nv; ++b)
                    aHeights[a * nv + b] = ReliefAt(o, x0 + fStep * float(a), z0 + fStep * float(b));
            TerrainGeometryMap &m = *t.GetChunkGeometryMapAt(i);
            if (!m.SetHeights(nv, aHeights.data())) return Fail("out of memory");
            m.ComputeNormals(false);
            // The box takes its Y range from the heights just set, so it must follow SetHeights.
            t.SetChunkBoundingBoxAt(i, Box(Vector3(x0, m.ComputeMinHeight(), z0), Vector3(x0 + o.fWidth, m.ComputeMaxHeight(), z0 + o.fWidth)));
            // X and Z are the chunk's centre, but Y stays 0 because the heights already include
            // the origin's y.
            t.SetChunkPositionAt(i, Vector3(x0 + 0.5f * o.fWidth, 0.0f, z0 + 0.5f * o.fWidth));
            if (!o.sMaps.empty()) t.SetChunkAlbedoMapNameAt(i, String((o.sMaps + "C" + std::to_string(i)).c_str()));
        }
    t.SetCollider(true);
    t.SetDynamicLightingReceiver(true);
    // Runs after the loop because the tree covers the chunks and their boxes; the map and
    // vegetation steps below follow it.
    if (!t.RebuildChunkTree()) return Fail("could not build the terrain's chunk tree");

    // Maps: leaves by their chunk's name, the nodes above by their index
    TerrainChunkTree &oTree = *t.GetChunkTree();
    std::error_code e;
    if (!o.sMaps.empty()) std::filesystem::create_directories(sWorkFolder + "/Resources/Textures", e);
    for (uint32_t i = 0; !o.sMaps.empty() && i < oTree.GetNodeCount(); ++i)
    {
        const uint32_t c = oTree.GetNodeChunkAt(i);
        // A node whose chunk index is not a valid chunk is an inner node. With maps="Hill", chunk
        // 3 uses HillC3 and inner node 5 uses HillN5; the letters keep equal numbers from sharing
        // a file.
        const std::string sName = c < t.GetChunkCount() ? std::string(t.GetChunkAlbedoMapNameAt(c).GetSafeBuffer()) : o.sMaps + "N" + std::to_string(i);
        oTree.SetNodeAlbedoMapNameAt(i, String(sName.c_str()));
        // The whole terrain's height range is passed for each node, not the node's own, so a given
        // height has the same colour in neighbouring maps and at different tree levels.
        if (!WriteNodeMap(o, oTree.GetNodeAABBoxAt(i), t.GetBoundingBox().min.y, t.GetBoundingBox().max.y, sWorkFolder + "/Resources/Textures/" + sName + ".dds")) return Fail("could not write the terrain map " + sName);
    }
    if (o.pGrassTexture && o.oGrass.iCount > 0 &&
        !AddVegetation(t, TerrainVegetationLayer::kTypeGrass, o.oGrass, 1u, o.pGrassTexture, nullptr, o.fWidth))
        return Fail("could not add the terrain's grass");
    if (o.pModel && o.oModels.iCount > 0 &&
        !AddVegetation(t, TerrainVegetationLayer::kTypeMesh, o.oModels, 2u, nullptr, o.pModel, o.fWidth))
        return Fail("could not add the terrain's models");
    return true;
}

bool SceneWriter::Build( const std::string &sXML, const std::string &sWorkFolder, std::string &sError )
{
    // Comes before the kernel starts, so a faulty description costs no engine start and writes no
    // files. It also clears sError for the steps that follow.
    if (!SceneDescriptionCheck::Check(sXML, sError)) return false;
    XMLDoc oDoc;
    oDoc.Parse(sXML.c_str(), nullptr);
    const XMLNode *pRoot = oDoc.Error() ? nullptr : oDoc.RootElement();
    if (pRoot == nullptr || !(pRoot->GetName() == "scene"))
    {
        sError = oDoc.Error() ? std::string("XML: ") + oDoc.ErrorDesc() : std::string("the description has no <scene> element");
        return false;
    }
    // pName and the nodes point into oDoc, so the document has to stay alive until the run is
    // over.
    const char *pName = pRoot->Attribute("name");
    if (pName == nullptr || *pName == 0)
    {
        sError = "the scene has no name";
        return false;
    }

    Kernel *k = Kernel::GetInstance();
    if (!k->Init(Kernel::kModeAuthoring))
    {
        sError = "the engine could not start";
        return false;
    }
    k->SetWorkPath(String(sWorkFolder.c_str()));
    bool bOk = false;
    {
        // The inner scope ends Builder's life, and the scene and models are released within it,
        // while the kernel is still running.
        Builder b(sError, sWorkFolder);
        SceneFactory *f = k->GetSceneFactory();
        b.pScene = f ? f->CreatePersistantScene(String(pName)) : nullptr;
        if (b.pScene == nullptr) sError = "could not create the scene";
        else
        {
            bOk = b.Run(pRoot);
            // The scene is saved just after a complete run. Models and terrain maps are written as
            // their elements are met, so those files can remain after a later failure.
            if (bOk && !b.pScene->Save()) bOk = b.Fail("could not save the scene (its name must stay inside the work folder)");
            b.pScene->Release();
        }
        // Runs on failure as well, because models built before the failing element are still held
        // by the map.
        for (auto &m : b.aModels) m.second->Release();
    }
    k->Shutdown();
    return bOk;
}

}} // namespace Corvane::Tools
