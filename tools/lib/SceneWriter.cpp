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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace Corvane { namespace Tools {

using namespace EngineCore;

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
    "    <terrain chunks=\"4 4\" width=\"32\" vertices=\"17\" relief=\"4\"/>   a grid of chunks along X then Z\n"
    "              from the origin with a rolling relief of that amplitude (vertices 2 to 255)\n"
    "  </scene>\n"
    "Every object element takes: id (kept when given, else the next free one), tag, model (an object\n"
    "model named earlier in the file: the object is a copy of it), position=\"x y z\", angles=\"x y z\"\n"
    "(radians), scale=\"x y z\"; a camera with active=\"true\" becomes the active camera.\n";

namespace {

const char *Attr( const XMLNode *n, const char *pName )
{
    return n->Attribute(pName);
}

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

    bool Fail( const std::string &s ) { if (sError.empty()) sError = s; return false; }

    // A texture named in the file: registered by name, its file need not be at hand
    GFXTexture *Texture( const char *pName )
    {
        ResourceFactory *f = Resource::GetFactory();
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
        if (iType == 0xFFFFFFFFu || f == nullptr || iDepth > 32) { Fail("unknown element <" + std::string(n->GetName().GetSafeBuffer()) + ">"); return nullptr; }
        int iID = 0;
        if (!n->Attribute("id", &iID) || iID < 0) iID = 0;
        Object *p = nullptr;
        if (const char *pModel = Attr(n, "model"))
        {
            auto it = aModels.find(pModel);
            if (it == aModels.end()) { Fail(std::string("unknown model ") + pModel); return nullptr; }
            p = f->CreateObject(it->second, uint32_t(iID));
        }
        else p = f->CreateObject(iType, uint32_t(iID));
        if (p == nullptr) { Fail("out of memory"); return nullptr; }

        float v[3];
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
                if (pSub == nullptr) { p->Release(); return nullptr; }
                g->AddSubObject(pSub, false);
                pSub->Release();
            }
        return p;
    }

    // Ids and tags of an object added to the scene, and of its group's objects in order
    void Name( const XMLNode *n, Object *p )
    {
        if (const char *pTag = Attr(n, "tag")) pScene->AddObjectTag(String(pTag), p->GetID());
        if (const char *pActive = Attr(n, "active"))
            if (std::strcmp(pActive, "true") == 0 && p->GetCameraAttributes()) pScene->SetActiveCamera(p);
        const ObjectGroupAttributes *g = p->GetGroupAttributes();
        uint32_t i = 0;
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
            pScene->ComputeNextValidObjectID();
        }
        else bAdded = pScene->AddObject(p);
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
        std::filesystem::create_directories(std::filesystem::path(sWorkFolder + "/Models/" + pName).parent_path(), e);
        if (!m->SaveToDisk()) { m->Release(); return Fail(std::string("could not save model ") + pName); }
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
    // A grid of chunks with a rolling relief, its normals, box and chunk tree
    bool AddTerrain( const XMLNode *n )
    {
        float aCounts[2] = { 2, 2 }, fWidth = 32.0f, fVertices = 17.0f, fRelief = 4.0f;
        if (Attr(n, "chunks") && !ParseFloats(Attr(n, "chunks"), aCounts, 2)) return Fail("terrain chunks must be two numbers");
        if (Attr(n, "width")) ParseFloats(Attr(n, "width"), &fWidth, 1);
        if (Attr(n, "vertices")) ParseFloats(Attr(n, "vertices"), &fVertices, 1);
        if (Attr(n, "relief")) ParseFloats(Attr(n, "relief"), &fRelief, 1);
        if (!(aCounts[0] >= 1 && aCounts[0] <= 64 && aCounts[1] >= 1 && aCounts[1] <= 64)) return Fail("terrain chunks must be 1 to 64 per side");
        if (!(fWidth > 0.0f && fWidth <= 4096.0f) || !(fVertices >= 2.0f && fVertices <= 255.0f)) return Fail("terrain width or vertices out of range");
        if (!pScene->CreateTerrain()) return Fail("could not create the terrain");
        Terrain &t = *pScene->GetTerrain();
        const uint32_t nx = uint32_t(aCounts[0]), nz = uint32_t(aCounts[1]);
        const uint8_t nv = uint8_t(fVertices);
        std::vector<float> aHeights(size_t(nv) * nv);
        for (uint32_t r = 0; r < nz; ++r)
            for (uint32_t c = 0; c < nx; ++c)
            {
                uint32_t i = 0;
                if (!t.AddChunk(i)) return Fail("could not add a terrain chunk");
                const float x0 = fWidth * float(c), z0 = fWidth * float(r), fStep = fWidth / float(nv - 1);
                // Element r' x size + c': c' along Z, r' along X
                for (uint32_t a = 0; a < nv; ++a)
                    for (uint32_t b = 0; b < nv; ++b)
                    {
                        const float x = x0 + fStep * float(a), z = z0 + fStep * float(b);
                        aHeights[a * nv + b] = fRelief * (std::sin(x * 0.05f) + std::cos(z * 0.07f));
                    }
                TerrainGeometryMap &m = *t.GetChunkGeometryMapAt(i);
                if (!m.SetHeights(nv, aHeights.data())) return Fail("out of memory");
                m.ComputeNormals(false);
                t.SetChunkBoundingBoxAt(i, Box(Vector3(x0, m.ComputeMinHeight(), z0), Vector3(x0 + fWidth, m.ComputeMaxHeight(), z0 + fWidth)));
                t.SetChunkPositionAt(i, Vector3(x0 + 0.5f * fWidth, 0.0f, z0 + 0.5f * fWidth));
            }
        t.SetCollider(true);
        return t.RebuildChunkTree() || Fail("could not build the terrain's chunk tree");
    }

    std::string &sError;
    const std::string sWorkFolder;
};

} // namespace

bool SceneWriter::Build( const std::string &sXML, const std::string &sWorkFolder, std::string &sError )
{
    sError.clear();
    XMLDoc oDoc;
    oDoc.Parse(sXML.c_str(), nullptr);
    const XMLNode *pRoot = oDoc.Error() ? nullptr : oDoc.RootElement();
    if (pRoot == nullptr || !(pRoot->GetName() == "scene"))
    {
        sError = oDoc.Error() ? std::string("XML: ") + oDoc.ErrorDesc() : std::string("the description has no <scene> element");
        return false;
    }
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
        Builder b(sError, sWorkFolder);
        SceneFactory *f = k->GetSceneFactory();
        b.pScene = f ? f->CreatePersistantScene(String(pName)) : nullptr;
        if (b.pScene == nullptr) sError = "could not create the scene";
        else
        {
            bOk = b.Run(pRoot);
            if (bOk && !b.pScene->Save()) bOk = b.Fail("could not save the scene (its name must stay inside the work folder)");
            b.pScene->Release();
        }
        for (auto &m : b.aModels) m.second->Release();
    }
    k->Shutdown();
    return bOk;
}

}} // namespace Corvane::Tools
