// Every file reader against every cut of a whole file: the whole file loads (and saves back the
// same bytes when it is the writer's own output), each shorter prefix fails with the reader's
// warning and leaves nothing behind, and the whole file followed by stray bytes still loads.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureCube.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/ByteWriter.h"
#include "support/MeshFixtures.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;
using VelmoTest::SceneFileWriter;

namespace {

// Sounds are found by name; no file is read.
class NamedSound : public SNDSound
{
public:
    // Succeeds without opening a file, so a bank that names a sound does not need one on disk.
    bool Load( ) override { return true; }
    void Release( ) override { if (DropReference()) { NamedSound *p = this; Memory::Delete(p); } }
};
Resource *CreateNamedSound( ) { return Memory::New<NamedSound>(); }

// Stand-ins for the two readers that are not resource types
constexpr uint32_t kScene = 1000;
// Resource types run from 1 to 24, so 1000 and 1001 cannot be taken for one. Path and Load test
// for these two first.
constexpr uint32_t kModel = 1001;

class ResourceTruncationTest;

// A pattern and not plain text: Warning puts the name in for %s and the result is compiled as a
// regular expression.
const char *const kResourceWarning = "Trying to load corrupted resource file '%s'";

// One reader under test. make builds a whole file once, and the test derives all other files from
// it by cutting or appending. A row names only what differs from the defaults for the header.
struct Kind
{
    const char *pLabel;
    uint32_t    iType;                                              // resource type, kScene or kModel
    std::function<std::string( ResourceTruncationTest & )> make;    // the whole file
    // Only then is the loaded file saved and compared byte by byte; files put together by hand in
    // an older version are only loaded.
    bool        bSaveOutput;                                        // made by the type's own writer
    const char *pWarning;                                           // the reader's load error, a pattern; %s: the name
    const char *pHeaderWarning  = kResourceWarning;
    // A tag of length 3 takes 4 + 3 bytes and the version one more, so 8. A cut of fewer bytes
    // must give pHeaderWarning, any other pWarning.
    size_t      iHeaderSize     = 8;                                // tag string and version byte
};

// Holds the kernel, the sandbox and the resources that the files refer to. Its helpers are public
// because the free Make functions call them. They work by name: Create and Saved make the bytes,
// Write puts them on disk, Load reads them back through the matching factory, and Census records
// what is left in memory.
class ResourceTruncationTest : public ::testing::Test
{
public:
    // Makes an empty resource without reading a file; the caller owns its one reference. The cast
    // is unchecked, so T must fit the class registered for iType.
    template<class T> T *Create( uint32_t iType, const char *pName )
    {
        return static_cast<T *>(pBox->Factory().CreatePersistantResource(iType, String(pName)));
    }
    // The reference goes to aShared and TearDown gives it back, so callers must not release the
    // result.
    template<class T> T *Shared( uint32_t iType, const char *pName )
    {
        T *p = Create<T>(iType, pName);
        aShared.push_back(p);
        return p;
    }
    // Takes over the caller's reference: p must not be used after this call. The file is read
    // before Release because its path comes from p's type and name.
    std::string Saved( Resource *p )
    {
        EXPECT_TRUE(p->Save());
        const std::string s = Read(p->GetType(), p->GetName().GetSafeBuffer());
        p->Release();
        return s;
    }
    std::string Path( uint32_t iType, const std::string &sName ) const
    {
        if (iType == kScene) return "Scenes/" + sName + ".scn";
        if (iType == kModel) return "Models/" + sName + ".mdo";
        // Uses the folder of the type and its first extension, so a mesh named Source is
        // Resources/Meshes/Source.msh.
        return std::string("Resources/") + pBox->Factory().GetDirectory(iType).GetSafeBuffer() + sName + "."
             + pBox->Factory().GetExtension(iType, 0).GetSafeBuffer();
    }
    std::string Read( uint32_t iType, const std::string &sName ) const { return pBox->Tree().Read(Path(iType, sName)); }
    void Write( uint32_t iType, const std::string &sName, const std::string &s ) { pBox->Tree().AddFile(Path(iType, sName), s); }

    // Loads the file of the name through the reader's factory; a loaded one saves itself back
    // when asked. A failed load must leave the scene or model it filled empty.
    bool Load( uint32_t iType, const char *pName, bool bSave )
    {
        if (iType == kScene)
        {
            Scene *p = k.GetSceneFactory()->CreatePersistantScene(String(pName));
            const bool bOk = p->Load();
            // Saving writes to the path that was just loaded, which is where the test reads the
            // bytes back.
            if (bOk && bSave) { EXPECT_TRUE(p->Save()); }
            if (!bOk) { EXPECT_EQ(p->GetObjectCount(), 0u); }
            p->Release();
            return bOk;
        }
        if (iType == kModel)
        {
            // The model factory keeps a model whose file reads badly: Reload gives the result.
            ObjectModel *p = k.GetObjectModelFactory()->CreateObjectModel(0);
            p->SetName(String(pName));
            const bool bOk = p->Reload();
            if (bOk && bSave) { EXPECT_TRUE(p->SaveToDisk()); }
            if (!bOk) { EXPECT_EQ(p->GetDefaultObject()->GetChildCount(), 0u); }
            p->Release();
            return bOk;
        }
        Resource *p = pBox->Factory().GetResource(iType, String(pName));
        if (p && bSave) { EXPECT_TRUE(p->Save()); }
        if (p) p->Release();
        return p != nullptr;
    }

    // What stays loaded between two loads; a failed load must not change any of it.
    std::vector<uint32_t> Census( ) const
    {
        // The three factory counts come first, then one reference count per shared resource in a
        // fixed order, so two results can be compared with ==. A failed material load that kept
        // Stone, for example, would raise Stone's entry by one.
        std::vector<uint32_t> a = { pBox->LoadedCount(), k.GetObjectModelFactory()->GetLoadedObjectModelCount(),
                                    k.GetObjectFactory()->GetPoolCount() };
        for (const Resource *p : aShared) a.push_back(p->GetRefCount());
        return a;
    }

    static std::string Warning( const char *pFormat, const char *pName )
    {
        char a[256];
        std::snprintf(a, sizeof(a), pFormat, pName);
        return a;
    }
    // Some warning matches the pattern whole
    static bool Warned( const std::regex &oPattern )
    {
        const std::vector<std::string> &a = ResourceSandbox::aWarnings;
        // any_of gives false for an empty list, so a load that fails in silence does not count as
        // warned.
        return std::any_of(a.begin(), a.end(), [&]( const std::string &s ) { return std::regex_match(s, oPattern); });
    }

    Kernel &k = *Kernel::GetInstance();
    // A pointer, so that SetUp can make the sandbox after Init and TearDown can drop it before
    // Shutdown.
    std::unique_ptr<ResourceSandbox> pBox;
    std::vector<Resource *> aShared;                                // found by name by the files

protected:
    void SetUp( ) override
    {
        // Init comes before everything else that uses the kernel. The sound class has to be
        // registered before the shared sounds are made further down.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, CreateNamedSound);
        pBox = std::make_unique<ResourceSandbox>(Kernel::kModeClient);
        // Save needs its folder to exist. Path(t, "x") cut at the last slash gives it, as in
        // Resources/Meshes. The unused type is skipped because it has no folder or extension.
        for (uint32_t t = Resource::kTypeTexture; t < Resource::kTypeCount; ++t)
            if (t != Resource::kTypeUnused) pBox->Tree().AddFolder(Path(t, "x").substr(0, Path(t, "x").rfind('/')));
        pBox->Tree().AddFolder("Scenes");
        pBox->Tree().AddFolder("Models");

        // These have no file on disk; readers get them by name because they are already loaded.
        // The joints Root and Arm are the ones the mesh in MakeMesh refers to.
        Shared<GFXTexture>(Resource::kTypeTexture, "Stone");
        Shared<GFXTexture>(Resource::kTypeTexture, "Moss");
        GFXSkeleton *pBody = Shared<GFXSkeleton>(Resource::kTypeSkeleton, "Body");
        pBody->AddEmptyJoint(String("Root"));
        pBody->AddEmptyJoint(String("Arm"));
        Shared<AnimClip>(Resource::kTypeAnimClip, "Walk");
        Shared<AnimClip>(Resource::kTypeAnimClip, "Run");
        Shared<SNDSound>(Resource::kTypeSound, "Step");
        Shared<SNDSound>(Resource::kTypeSound, "Jump");
    }
    void TearDown( ) override
    {
        // The shared resources go first, while their factory still exists, then the sandbox, then
        // the kernel. If SetUp stopped at its ASSERT, aShared is empty and pBox null, and this
        // still runs.
        for (Resource *p : aShared) p->Release();
        pBox.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
        k.Shutdown();
    }
};

// One of the shared resources
template<class T> T *Shared( ResourceTruncationTest &t, uint32_t iType, const char *pName )
{
    // The name alone would not do: type and name together identify a resource. No reference is
    // added, so the result must not be released; null means SetUp did not make it.
    for (Resource *p : t.aShared)
        if (p->GetType() == iType && p->GetName() == String(pName)) return static_cast<T *>(p);
    return nullptr;
}
GFXTexture *Texture( ResourceTruncationTest &t, const char *pName ) { return Shared<GFXTexture>(t, Resource::kTypeTexture, pName); }

// A clip of two channels: translation and rotation keys, and a track of each vector type
std::string MakeClip( ResourceTruncationTest &t )
{
    AnimClip *p = t.Create<AnimClip>(Resource::kTypeAnimClip, "Source");
    p->AddChannel(String("Hips"));
    p->AddChannel(String("Head"));
    AnimChannel *c = p->GetChannelAt(0);
    c->AddTrack(AnimTrack::kTypeTranslation);
    c->AddTrack(AnimTrack::kTypeRotation);
    AnimCurve &a = c->GetTrack(AnimTrack::kTypeTranslation)->GetCurve();
    a.SetKeyType(AnimCurve::kKeyTypeVector3);
    a.AddKey(0, Vector3(0, 0, 0));
    a.AddKey(10, Vector3(1, 2, 3));
    a.AddKey(20, Vector3(4, 5, 6));
    AnimCurve &r = c->GetTrack(AnimTrack::kTypeRotation)->GetCurve();
    r.SetKeyType(AnimCurve::kKeyTypeQuaternion);
    r.AddKey(0, Quaternion(0, 0, 0, 1));
    r.AddKey(5, Quaternion(0, 1, 0, 1));
    AnimChannel *d = p->GetChannelAt(1);
    d->AddTrack(AnimTrack::kTypeScale);
    AnimCurve &s = d->GetTrack(AnimTrack::kTypeScale)->GetCurve();
    s.SetKeyType(AnimCurve::kKeyTypeVector3);
    s.AddKey(3, Vector3(1, 1, 1));
    return t.Saved(p);
}

// Version 1: names only, the keys in the old 14-byte form
std::string MakeClip1( ResourceTruncationTest & )
{
    ByteWriter w;
    // The 2 is the number of channels and has to match the two names in the loop.
    w.Header("NcX", 1).U32(2);
    for (const char *pName : { "Hips", "Head" })
    {
        w.Str(pName).BeginSection().U32(1).U32(1);
        // 28 is the size of the two keys that follow: each has a U16 and three F32, 2 + 12 = 14
        // bytes.
        w.BeginSection().U8(1).U32(28).U16(0).F32(1).F32(2).F32(3).U16(9).F32(4).F32(5).F32(6).EndSection();
        w.EndSection();
    }
    return w.String();
}

std::string MakeBank( ResourceTruncationTest &t )
{
    AnimBank *p = t.Create<AnimBank>(Resource::kTypeAnimBank, "Source");
    // Slots 3 and 8 leave gaps, so the file has to keep the slot of each clip. The clips are
    // shared ones that the reader finds by name.
    p->SetClip(3, Shared<AnimClip>(t, Resource::kTypeAnimClip, "Walk"));
    p->SetClip(8, Shared<AnimClip>(t, Resource::kTypeAnimClip, "Run"));
    return t.Saved(p);
}

std::string MakeSoundBank( ResourceTruncationTest &t )
{
    SoundBank *p = t.Create<SoundBank>(Resource::kTypeSoundBank, "Source");
    p->SetSound(2, Shared<SNDSound>(t, Resource::kTypeSound, "Step"));
    p->SetSound(6, Shared<SNDSound>(t, Resource::kTypeSound, "Jump"));
    return t.Saved(p);
}

std::string MakeTextureClip( ResourceTruncationTest &t )
{
    GFXTextureClip *p = t.Create<GFXTextureClip>(Resource::kTypeTextureClip, "Source");
    p->AddTexture(Texture(t, "Stone"));
    p->AddTexture(Texture(t, "Moss"));
    p->SetLoopTime(2.5f);
    return t.Saved(p);
}

std::string MakeRenderMap( ResourceTruncationTest &t )
{
    GFXRenderMap *p = t.Create<GFXRenderMap>(Resource::kTypeRenderMap, "Source");
    // Width and height differ, so a reader that mixed them up would save other bytes back.
    p->SetDesiredWidth(512);
    p->SetDesiredHeight(128);
    return t.Saved(p);
}

std::string MakeCube( ResourceTruncationTest &t )
{
    return t.Saved(t.Create<GFXTextureCube>(Resource::kTypeTextureCube, "Source"));
}

// Two subsets: one indexed and skinned with a level of detail, one plain; the shared skeleton
std::string MakeMesh( ResourceTruncationTest &t )
{
    using namespace MeshFixtures;
    GFXMesh *p = t.Create<GFXMesh>(Resource::kTypeMesh, "Source");
    GFXMeshSubset *s = p->CreateSubset();
    // Six indices over four corners: the triangles 0 1 2 and 2 1 3.
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3 };
    Fill(*s, GFXVertexBuffer::kVertexFormatPNTWM, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, &aIdx);
    s->AddInfluencingJoint(String("Root"));
    s->AddInfluencingJoint(String("Arm"));
    GFXIndexBuffer *l = MakeIB(2, { 0, 1, 2 });
    // The level is added before the local reference is given up; the mesh is saved with it later,
    // so the subset has to hold its own.
    s->AddLOD(l, 0.5f);
    l->Release();
    Fill(*p->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } });
    p->SetSkeleton(Shared<GFXSkeleton>(t, Resource::kTypeSkeleton, "Body"));
    return t.Saved(p);
}

std::string MakeMaterial( ResourceTruncationTest &t )
{
    GFXMaterial *p = t.Create<GFXMaterial>(Resource::kTypeMaterial, "Source");
    p->SetDiffuse(GFXColor(0.5f, 0.25f, 1.0f, 1.0f));
    p->SetOpacity(0.5f);
    p->SetEffectMap0Texture(Texture(t, "Stone"));
    p->CreateEffectMap0Modifier();
    p->SetFresnel(GFXColor(0.1f, 0.2f, 0.3f, 0.4f));
    return t.Saved(p);
}

std::string MakeSkeleton( ResourceTruncationTest &t )
{
    GFXSkeleton *p = t.Create<GFXSkeleton>(Resource::kTypeSkeleton, "Source");
    p->AddEmptyJoint(String("Root"));
    p->AddEmptyJoint(String("Spine"));
    p->SetJointParent(1, String("Root"));
    p->SetJointRelativeTranslationAt(1, Vector3(0, 1, 0));
    return t.Saved(p);
}

std::string MakeStaticFont( ResourceTruncationTest &t )
{
    GFXFont *p = t.Create<GFXFont>(Resource::kTypeFont, "Source");
    p->StaticFontSetTexture(Texture(t, "Stone"));
    p->StaticFontSetGlyphWidth(65, 0.5f);
    return t.Saved(p);
}

// A dynamic font whose bytes are no font: the face does not open, the bytes stay
std::string MakeDynamicFont( ResourceTruncationTest &t )
{
    GFXFont *p = t.Create<GFXFont>(Resource::kTypeFont, "Source");
    p->SetType(GFXFont::kFontTypeDynamic);
    const std::string sBytes(40, 'F');
    p->DynamicFontSetData(sBytes.data(), uint32_t(sBytes.size()));
    return t.Saved(p);
}

std::string MakeParticles( ResourceTruncationTest &t )
{
    GFXParticleSystem *p = t.Create<GFXParticleSystem>(Resource::kTypeParticleSystem, "Source");
    p->SetParticleMaxCount(300);
    p->SetParticleTexture(Texture(t, "Moss"));
    p->SetParticleAspectRatio(2.0f);
    return t.Saved(p);
}

std::string MakeTrail( ResourceTruncationTest &t )
{
    GFXPolygonTrail *p = t.Create<GFXPolygonTrail>(Resource::kTypeTrail, "Source");
    p->SetSegmentMaxCount(40);
    p->SetTexture(Texture(t, "Stone"));
    return t.Saved(p);
}

std::string MakePixelMap( ResourceTruncationTest &t )
{
    GFXPixelMap *p = t.Create<GFXPixelMap>(Resource::kTypePixelMap, "Source");
    p->SetStoredValue(0x1234);
    p->Resize(32, 16);
    return t.Saved(p);
}

std::string MakeHeightMap( ResourceTruncationTest &t )
{
    TerrainHeightMap *p = t.Create<TerrainHeightMap>(Resource::kTypeHeightMap, "Source");
    p->SetSize(3, 2);
    p->SetUnitSize(4);
    // Walks the 3 by 2 map row by row, so the limit of 6 must follow SetSize. Values go from -1.0
    // in steps of 0.5: the last, i = 5, is 1.5 at column 2, row 1.
    for (uint16_t i = 0; i < 6; ++i) p->SetValue(i % 3, i / 3, 0.5f * float(i) - 1.0f);
    return t.Saved(p);
}

// Every kind of variable, function, two states and a handler
std::string MakeModel( ResourceTruncationTest &t )
{
    AIModel *p = t.Create<AIModel>(Resource::kTypeAIModel, "Source");
    p->SetModelFlags(0x3);
    p->AddEmptyVariable(String("speed"))->GetValue().Set(2.5f);
    p->AddEmptyVariable(String("name"))->GetValue().SetStringValue(String("Bob"));
    p->AddEmptyVariable(String("alive"))->GetValue().Set(true);
    AIVariable &l = p->AddEmptyVariable(String("list"))->GetValue();
    l.SetType(AIVariable::eTypeTable);
    l.GetTableValue()->AddEmpty(2, true);
    (*l.GetTableValue())[0].Set(1.0f);
    (*l.GetTableValue())[1].SetStringValue(String("two"));
    p->AddEmptyVariable(String("map"))->GetValue().SetType(AIVariable::eTypeHashTable);
    AIVariable &x = p->AddEmptyVariable(String("doc"))->GetValue();
    x.SetType(AIVariable::eTypeXMLObject);
    x.GetXMLObjectValue()->CreateFromString("<a b=\"c\"/>");
    p->AddEmptyFunction(String("update"));
    p->AddEmptyState(String("idle"))->SetFlags(5);
    p->AddEmptyState(String("run"));
    p->SetInitialStateName(String("idle"));
    p->AddEmptyHandler(String("onInit"))->SetFlags(6);
    return t.Saved(p);
}

// Version 4: the base and meta sections
std::string MakeModel4( ResourceTruncationTest & )
{
    ByteWriter w;
    w.Header("NcX", 4).U32(1);
    // Each list is a count followed by one section per entry. A variable's number goes with the
    // form of its value: speed has 1 and ends in a float, name has 2 and ends in a string.
    w.U32(1).BeginSection().Str("speed").U32(1).Str("").U8(0).F32(2.0f).EndSection();
    w.U32(1).BeginSection().Str("update").U8(0).EndSection();
    w.U32(1).BeginSection().Str("idle").EndSection().Str("idle");
    w.U32(1).BeginSection().Str("name").U32(2).Str("").U8(0).Str("Bob").EndSection();
    w.U32(1).BeginSection().Str("meta").EndSection();
    w.U32(1).BeginSection().Str("onInit").U8(2).EndSection();
    return w.String();
}

std::string MakeScene( ResourceTruncationTest &t )
{
    SceneFileWriter::Values v;
    v.sBackground = "Stone";
    v.aSkyBox[1] = "Moss";
    v.sFoam = "Stone";
    v.bTerrain = true;
    // The helper's file is only a start: the scene loads it and saves it again, so the bytes
    // returned are the engine's own and can be compared after a round trip.
    t.Write(kScene, "Source", SceneFileWriter::File(42, v).String());
    Scene *p = t.k.GetSceneFactory()->CreatePersistantScene(String("Source"));
    EXPECT_TRUE(p->Load());
    EXPECT_TRUE(p->Save());
    const std::string s = t.Read(kScene, "Source");
    p->Release();
    return s;
}

std::string MakeObjectModel( ResourceTruncationTest &t )
{
    ObjectModel *p = t.k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeGroup);
    p->SetName(String("Source"));
    p->GetDefaultObject()->AddLinkedResource(Texture(t, "Stone"));
    for (uint32_t i = 0; i < 2; ++i)
    {
        Object *pSub = t.k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        p->GetDefaultObject()->GetGroupAttributes()->AddSubObject(pSub, false);
        // AddSubObject keeps the object alive in the group, so the local reference is released
        // here; otherwise each dummy would outlive the model.
        pSub->Release();
    }
    EXPECT_TRUE(p->SaveToDisk());
    const std::string s = t.Read(kModel, "Source");
    p->Release();
    return s;
}

// The row number becomes part of the file names. A cut mesh can fail in the mesh itself or in a
// subset, hence two alternatives in its pattern. Scene and object model bring their own header
// warning, and the latter has a header size of 7.
const Kind kKinds[] = {
    { "animation clip",     Resource::kTypeAnimClip,       MakeClip,        true,  "Corrupted animation clip file '%s'" },
    { "animation clip v1",  Resource::kTypeAnimClip,       MakeClip1,       false, "Corrupted animation clip file '%s'" },
    { "animation bank",     Resource::kTypeAnimBank,       MakeBank,        true,  "Corrupted animation bank file '%s'" },
    { "sound bank",         Resource::kTypeSoundBank,      MakeSoundBank,   true,  "Corrupted sound bank file '%s'" },
    { "texture clip",       Resource::kTypeTextureClip,    MakeTextureClip, true,  kResourceWarning },
    { "render map",         Resource::kTypeRenderMap,      MakeRenderMap,   true,  kResourceWarning },
    { "texture cube",       Resource::kTypeTextureCube,    MakeCube,        true,  kResourceWarning },
    { "mesh",               Resource::kTypeMesh,           MakeMesh,        true,  "(Corrupted mesh file|Could not load subset [0-9]+ of mesh) '%s'" },
    { "material",           Resource::kTypeMaterial,       MakeMaterial,    true,  kResourceWarning },
    { "skeleton",           Resource::kTypeSkeleton,       MakeSkeleton,    true,  "Corrupted skeleton file '%s'" },
    { "static font",        Resource::kTypeFont,           MakeStaticFont,  true,  kResourceWarning },
    { "dynamic font",       Resource::kTypeFont,           MakeDynamicFont, true,  kResourceWarning },
    { "particle system",    Resource::kTypeParticleSystem, MakeParticles,   true,  kResourceWarning },
    { "trail",              Resource::kTypeTrail,          MakeTrail,       true,  kResourceWarning },
    { "pixel map",          Resource::kTypePixelMap,       MakePixelMap,    true,  kResourceWarning },
    { "height map",         Resource::kTypeHeightMap,      MakeHeightMap,   true,  kResourceWarning },
    { "AI model",           Resource::kTypeAIModel,        MakeModel,       true,  kResourceWarning },
    { "AI model v4",        Resource::kTypeAIModel,        MakeModel4,      false, kResourceWarning },
    { "scene",              kScene,                        MakeScene,       true,  "Scene '%s' could not be loaded",
      "Trying to load scene file '.*/Scenes/%s\\.scn' with a bad magic number" },
    { "object model",       kModel,                        MakeObjectModel, true,  "Trying to load corrupted model file '%s'",
      "Trying to load a model file with a bad magic number", 7 },
};

} // namespace

TEST_F(ResourceTruncationTest, WholeFilesLoadAndEveryCutFails)
{
    // This k hides the fixture's kernel reference inside the loop; the fixture's methods still use
    // their own.
    for (size_t k = 0; k < std::size(kKinds); ++k)
    {
        const Kind &o = kKinds[k];
        SCOPED_TRACE(o.pLabel);
        const std::string sWhole = o.make(*this);
        ASSERT_GE(sWhole.size(), 8u);
        // Taken after make, so that only what the loads below change can show up.
        const std::vector<uint32_t> aBefore = Census();
        // Each file has a name of its own: rewriting one file thousands of times is slow on some disks.
        const std::string sPrefix = "K" + std::to_string(k) + "_";

        // The whole file loads; the writer's own output saves back unchanged.
        const std::string sWholeName = sPrefix + "Whole";
        Write(o.iType, sWholeName, sWhole);
        ASSERT_TRUE(Load(o.iType, sWholeName.c_str(), o.bSaveOutput));
        if (o.bSaveOutput) { EXPECT_EQ(Read(o.iType, sWholeName), sWhole); }
        EXPECT_EQ(Census(), aBefore);

        // Stray bytes after a whole file are left alone.
        const std::string sTrailingName = sPrefix + "Trailing";
        // The length 8 must be given: the second byte is zero and would otherwise end the string
        // after one byte. Four bytes and the letters of junk make up the 8.
        Write(o.iType, sTrailingName, sWhole + std::string("\x07\x00\xFF\x10junk", 8));
        EXPECT_TRUE(Load(o.iType, sTrailingName.c_str(), false));
        EXPECT_EQ(Census(), aBefore);

        // Every shorter prefix fails, says why (the header's warning while the header is cut),
        // and leaves nothing loaded or referenced.
        const std::string sAnyCut = sPrefix + "[0-9]+";
        const std::regex oWarning(Warning(o.pWarning, sAnyCut.c_str()), std::regex::extended);
        const std::regex oHeaderWarning(Warning(o.pHeaderWarning, sAnyCut.c_str()), std::regex::extended);
        // Runs from the empty file to one byte short of the whole. A mesh file cut at 7 bytes has
        // its tag but no version and must give the header's warning; at 8 the reader's own is due.
        // For the object model 7 is already past the header.
        for (size_t n = 0; n < sWhole.size(); ++n)
        {
            SCOPED_TRACE(n);
            const std::string sName = sPrefix + std::to_string(n);
            Write(o.iType, sName, sWhole.substr(0, n));
            // Without this a warning from an earlier cut would satisfy the check, as the pattern
            // accepts any number.
            ResourceSandbox::aWarnings.clear();
            EXPECT_FALSE(Load(o.iType, sName.c_str(), false));
            EXPECT_EQ(Census(), aBefore);
            // An empty file fails too, but no reason is demanded for it: ResourceTest shows for a
            // mesh that it gives just the factory's general warning.
            if (n > 0) { EXPECT_TRUE(Warned(n >= o.iHeaderSize ? oWarning : oHeaderWarning)); }
            // Leaves the whole test, so the kinds after this one are not run once something has
            // failed.
            if (HasFailure()) return;                               // one report per reader is enough
        }
    }
}
