#include "EngineCore/EditionLevel/GameEditionData.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr uint8_t kBlockVersion = 1;
}

GameEditionData &GameEditionData::operator=( const GameEditionData &o )
{
    if (&o == this) return *this;
    pGame = o.pGame;
    aTestScriptCommands.Copy(o.aTestScriptCommands);
    oImplicitResourceReferences.Copy(o.oImplicitResourceReferences);
    return *this;
}

const String &GameEditionData::GetTestScriptCommandAt( uint32_t i ) const
{
    static const String sEmpty;
    return i < aTestScriptCommands.GetCount() ? aTestScriptCommands[i] : sEmpty;
}

bool GameEditionData::AddTestScriptCommand( const String &s )
{
    return aTestScriptCommands.Add(s) != Array<String, 0>::kInvalidIndex;
}

bool GameEditionData::InsertTestScriptCommandAt( uint32_t i, const String &s )
{
    if (i > aTestScriptCommands.GetCount()) return false;
    return aTestScriptCommands.InsertAt(i, s);
}

void GameEditionData::RemoveTestScriptCommandAt( uint32_t i )
{
    if (i < aTestScriptCommands.GetCount()) aTestScriptCommands.RemoveAt(i);
}

void GameEditionData::RemoveAllTestScriptCommands( )
{
    aTestScriptCommands.RemoveAll(true);
}

String GameEditionData::MakeReferenceKey( uint8_t iType, const String &sName )
{
    String s;
    s.Format("%#.8x##", unsigned(iType));
    // The name is appended as bytes: a "%" in it stays a character.
    if (!sName.IsEmpty()) s.AddData(sName.GetLength(), sName.GetBuffer());
    return s;
}

bool GameEditionData::HasImplicitResourceReference( uint8_t iType, const String &sName ) const
{
    return oImplicitResourceReferences.Contains(MakeReferenceKey(iType, sName));
}

void GameEditionData::RebuildImplicitResourcesReferences( )
{
    oImplicitResourceReferences.RemoveAll(true);
    if (pGame == nullptr) return;
    Kernel *pKernel = Kernel::GetInstance();
    ObjectModelFactory *pModels = pKernel->GetObjectModelFactory();
    const String sRoot = pKernel->GetWorkPath() + (pModels ? pModels->GetRootDirectory() : String());
    for (uint32_t i = 0; i < pGame->GetAdditionalObjectModelReferenceCount(); ++i)
    {
        // Model names come from game files: a name that would leave the model folder is passed over.
        String sPath;
        if (!FileUtils::JoinConfined(sRoot, pGame->GetAdditionalObjectModelReferenceNameAt(i) + ".mdo", sPath)) continue;
        File f;
        if (!f.OpenForLoad(sPath.GetSafeBuffer(), true)) continue;
        Array<ResourceRef, 0> aRefs;
        ObjectModel::ReadReferencedResources(f, aRefs);
        f.Close();
        for (const ResourceRef &o : aRefs) oImplicitResourceReferences.Add(MakeReferenceKey(o.GetType(), o.GetName()), o);
    }
    Log::MessageF(6, "Rebuilt implicit resources references (%d)", int(oImplicitResourceReferences.GetCount()));
}

bool GameEditionData::Load( File &f )
{
    uint8_t iVersion = 0, n = 0;
    if (!EditionBlockReader::ReadU8(f, iVersion) || !EditionBlockReader::ReadU8(f, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!EditionBlockReader::ReadString(f, s)) return false;
        aTestScriptCommands.Add(s);
    }
    return true;
}

bool GameEditionData::Save( File &f ) const
{
    const uint32_t iCount = aTestScriptCommands.GetCount();
    const uint32_t n = iCount > kMaxSavedCommands ? kMaxSavedCommands : iCount;
    f << (unsigned char)kBlockVersion << (unsigned char)n;
    for (uint32_t i = 0; i < n; ++i) f << aTestScriptCommands[i];
    if (n == iCount) return true;
    // The block counts commands in 8 bits: the rest would make it unreadable, so it stops at 255.
    Log::WarningF(3, "Test script has %u commands: only the first %u are saved", unsigned(iCount), unsigned(kMaxSavedCommands));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Attachment to games

void GameEditionData::AttachToGames( )
{
    Game::EditionHooks o;
    o.pCreate = []( Game *pGame ) -> GameEditionData * {
        GameEditionData *p = Memory::New<GameEditionData>();
        if (p) p->SetGame(pGame);
        return p;
    };
    o.pDestroy = []( GameEditionData *p ) { Memory::Delete(p); };
    // A file read again replaces the commands the game held; an empty block holds none.
    o.pLoad = []( GameEditionData &d, File &f ) {
        d.RemoveAllTestScriptCommands();
        if (f.GetCurrentSectionSize() != 0) d.Load(f);
    };
    o.pSave = []( const GameEditionData &d, File &f ) { d.Save(f); };
    Game::SetEditionHooks(o);
}

}} // namespace Corvane::EngineCore
