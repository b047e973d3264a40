// The commands: a table with rows per code (conversions, kinds, invalid pointers, register numbers,
// copy fallbacks), each followed by a marker command that shows the row consumed exactly its
// arguments; CallAction with and without waiting; the event commands in a running game, read back
// from the message buffer.

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "support/AIGame.h"
#include "support/ByteWriter.h"
#include "support/HUDActionCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::HUDActionCode;
using VelmoTest::LogCapture;
typedef HUDAction A;
typedef HUDElement E;

namespace {

struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

constexpr float kRad = 0.017453292f;

class HUDActionCommandTest : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        Fresh();
    }
    void TearDown( ) override
    {
        if (t) t->Release();
        Log::SetOutputFile(pSaved);
    }
    void Fresh( )
    {
        if (t) t->Release();
        t = Memory::New<HUDTree>();
        c = t->CreateElement(E::kComponentTypeLabel, "c");
        u = t->CreateElement(E::kComponentTypeLabel, nullptr);
        m = t->CreateElement(E::kComponentTypeLabel, "marker");
        btn = t->CreateElement(E::kComponentTypeButton, "btn");
        ed = t->CreateElement(E::kComponentTypeEdit, "ed");
        chk = t->CreateElement(E::kComponentTypeCheck, "chk");
        lst = t->CreateElement(E::kComponentTypeList, "lst");
        prg = t->CreateElement(E::kComponentTypeProgress, "prg");
        sld = t->CreateElement(E::kComponentTypeSlider, "sld");
        a = t->CreateAction("a");
        b = t->CreateAction("b");
        tm = t->CreateTimer("tm");
        c->SetSize(Vector2(1.0f, 1.0f));
        u->SetSize(Vector2(0.5f, 0.5f));
        u->SetPosition(Vector2(0.25f, -0.5f));
    }
    HUDActionCode Code( HUDAction *p = nullptr )  { return HUDActionCode(p ? p : a); }
    // Runs a's code in one frame; true when the marker command after it ran
    bool Run( )
    {
        Code().Cmd(A::kCommandTypeRotate).P(m).N(1.0f).End();
        t->CallAction(a);
        t->RunOneFrame(0.1f);
        return m->GetRotation() == 1.0f * kRad && !a->IsRunning();
    }

    HUDTree    *t               = nullptr;
    HUDElement *c = nullptr, *u = nullptr, *m = nullptr, *btn = nullptr, *ed = nullptr, *chk = nullptr, *lst = nullptr,
               *prg = nullptr, *sld = nullptr;
    HUDAction  *a = nullptr, *b = nullptr;
    HUDTimer   *tm              = nullptr;
    FILE       *pSaved          = nullptr;
    int         iStranger       = 0;                                // an address that is nothing of the tree
};

uint32_t Rgba( const GFXColor &o ) { return o.GetR8G8B8A8(); }

} // namespace

TEST_F(HUDActionCommandTest, CommandTable)
{
    typedef HUDActionCommandTest F;
    struct Row
    {
        const char *pName;
        std::function<void ( F & )> fWrite;
        std::function<bool ( F & )> fCheck;
        bool bMarkerRuns = true;
    };
    const Row aRows[] = {
        { "1 skips its byte alone", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetViewMode).End(); }, []( F & ) { return true; } },
        { "4 hides", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetVisible).P(f.c).B(false).End(); }, []( F &f ) { return !f.c->IsVisible(); } },
        { "4 on a stranger does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetVisible).P(&f.iStranger).B(false).End(); },
          []( F &f ) { return f.c->IsVisible(); } },
        { "4 on an action does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetVisible).P(f.b).B(false).End(); }, []( F & ) { return true; } },
        { "5 deactivates", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetActive).P(f.c).B(false).End(); }, []( F &f ) { return !f.c->IsActive(); } },
        { "6 focuses", []( F &f ) { f.c->SetVisible(true); f.c->SetActive(true); f.c->SetFocusable(true); f.Code().Cmd(A::kCommandTypeSetFocus).P(f.c).End(); },
          []( F &f ) { return f.t->GetFocusedElement() == f.c; } },
        { "6 with a stranger removes the focus",
          []( F &f ) { f.c->SetFocusable(true); f.t->SetFocusedElement(f.c); f.Code().Cmd(A::kCommandTypeSetFocus).P(&f.iStranger).End(); },
          []( F &f ) { return f.t->GetFocusedElement() == nullptr; } },
        { "7 in percent of the parent", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetPosition).P(f.c).N(50.0f).N(100.0f).End(); },
          []( F &f ) { return f.c->GetPosition().x == 0.0f && f.c->GetPosition().y == 1.0f; } },
        { "8 in percent of the parent", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetSize).P(f.c).N(100.0f).N(25.0f).End(); },
          []( F &f ) { return f.c->GetSize().x == 2.0f && f.c->GetSize().y == 0.5f; } },
        { "9 keeps the low 8 bits", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetOpacity).P(f.c).N(300.9f).End(); },
          []( F &f ) { return f.c->GetOpacity() == 44; } },
        { "9 with NaN stores 0", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetOpacity).P(f.c).N(__builtin_nanf("")).End(); },
          []( F &f ) { return f.c->GetOpacity() == 0; } },
        { "10 with no duration", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolatePosition).P(f.c).N(75.0f).N(25.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->GetPosition().x == 0.5f && f.c->GetPosition().y == -0.5f; } },
        { "11 with no duration", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateSize).P(f.c).N(10.0f).N(20.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->GetSize().x == 10.0f * 0.02f && f.c->GetSize().y == 20.0f * 0.02f; } },
        { "12 with no duration", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateOpacity).P(f.c).N(-1.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->GetOpacity() == 255; } },
        { "14 hides the cursor", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetCursorVisible).B(false).End(); },
          []( F &f ) { return !f.t->IsCursorVisible(); } },
        { "15 starts a timer", []( F &f ) { f.Code().Cmd(A::kCommandTypeStartTimer).P(f.tm).End(); }, []( F &f ) { return f.tm->IsRunning(); } },
        { "16 pauses it", []( F &f ) { f.tm->Start(); f.Code().Cmd(A::kCommandTypePauseTimer).P(f.tm).End(); }, []( F &f ) { return f.tm->IsPaused(); } },
        { "17 stops it", []( F &f ) { f.tm->Start(); f.Code().Cmd(A::kCommandTypeStopTimer).P(f.tm).End(); }, []( F &f ) { return !f.tm->IsRunning(); } },
        { "15 on a component does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeStartTimer).P(f.c).End(); }, []( F &f ) { return !f.tm->IsRunning(); } },
        { "18 in viewport units", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetCursorPosition).N(0.5f).N(-0.25f).End(); },
          []( F &f ) { return f.t->GetCursorPosition().x == 0.5f && f.t->GetCursorPosition().y == -0.25f; } },
        { "19 without a movie", []( F &f ) { f.Code().Cmd(A::kCommandTypePlayMovie).P(f.c).End(); }, []( F & ) { return true; } },
        { "20 without a movie", []( F &f ) { f.Code().Cmd(A::kCommandTypePauseMovie).P(f.c).End(); }, []( F & ) { return true; } },
        { "21 without a movie", []( F &f ) { f.Code().Cmd(A::kCommandTypeStopMovie).P(nullptr).End(); }, []( F & ) { return true; } },
        { "22 on any kind", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateProgressValue).P(f.c).N(511.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->ProgressGetValue() == 255; } },
        { "24 stops at the end of the frame step",
          []( F &f ) { HUDActionCode(f.b).Cmd(A::kCommandTypeSleep).N(1e6f).End(); f.t->CallAction(f.b);
                       f.Code().Cmd(A::kCommandTypeStopAction).P(f.b).End(); },
          []( F &f ) { return !f.b->IsRunning(); } },
        { "25 without a bank", []( F &f ) { f.Code().Cmd(A::kCommandTypePlaySound).N(3.0f).N(255.0f).End(); }, []( F & ) { return true; } },
        { "26 RGBA", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBackgroundColor).P(f.c).N(255.0f).N(0.0f).N(0.0f).N(128.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetBackgroundColor()) == 0xFF000080u; } },
        { "27 a channel of 256 stores 0", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetForegroundColor).P(f.c).N(256.0f).N(1.0f).N(2.0f).N(3.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetForegroundColor()) == 0x00010203u; } },
        { "28 negative channels keep their low bits", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBorderColor).P(f.c).N(-1.0f).N(0.0f).N(0.0f).N(0.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetBorderColor()) == 0xFF000000u; } },
        { "29 on a label", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetLabelText).P(f.c).S("hi").End(); },
          []( F &f ) { return f.c->LabelGetText() == String("hi"); } },
        { "29 on a button does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetLabelText).P(f.btn).S("hi").End(); },
          []( F &f ) { return f.btn->GetText().IsEmpty(); } },
        { "29 with no text empties", []( F &f ) { f.c->LabelSetText(String("x")); f.Code().Cmd(A::kCommandTypeSetLabelText).P(f.c).S(nullptr).End(); },
          []( F &f ) { return f.c->LabelGetText().IsEmpty(); } },
        { "30 no such texture: unchanged", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBackgroundImage).P(f.c).S("none").End(); },
          []( F &f ) { return f.c->GetBackgroundImage() == nullptr; } },
        { "30 empty name clears", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBackgroundImage).P(f.c).S("").End(); },
          []( F &f ) { return f.c->GetBackgroundImage() == nullptr; } },
        { "31 per channel", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateBackgroundColor).P(f.c).N(1.0f).N(2.0f).N(3.0f).N(4.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetBackgroundColor()) == 0x01020304u; } },
        { "32", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateForegroundColor).P(f.c).N(1.0f).N(2.0f).N(3.0f).N(4.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetForegroundColor()) == 0x01020304u; } },
        { "33", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateBorderColor).P(f.c).N(1.0f).N(2.0f).N(3.0f).N(4.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return Rgba(f.c->GetBorderColor()) == 0x01020304u; } },
        { "34 on a button", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetButtonText).P(f.btn).S("ok").End(); },
          []( F &f ) { return f.btn->ButtonGetText() == String("ok"); } },
        { "35 on an edit", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetEditText).P(f.ed).S("typed").End(); },
          []( F &f ) { return f.ed->EditGetText() == String("typed"); } },
        { "35 on a label does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetEditText).P(f.c).S("typed").End(); },
          []( F &f ) { return f.c->GetText().IsEmpty(); } },
        { "36 enters", []( F &f ) { f.Code().Cmd(A::kCommandTypeEnterModalMode).P(f.c).End(); }, []( F &f ) { return !f.t->EnterModalLoop(f.c); } },
        { "37 leaves", []( F &f ) { f.t->EnterModalLoop(f.c); f.Code().Cmd(A::kCommandTypeLeaveModalMode).P(f.c).End(); },
          []( F &f ) { return f.t->EnterModalLoop(f.c); } },
        { "38 on a check", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetCheckText).P(f.chk).S("tick").End(); },
          []( F &f ) { return f.chk->CheckGetText() == String("tick"); } },
        { "39 on a check", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetCheckState).P(f.chk).B(true).End(); }, []( F &f ) { return f.chk->CheckIsChecked(); } },
        { "39 on a list does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetCheckState).P(f.lst).B(true).End(); },
          []( F &f ) { return !f.lst->CheckIsChecked(); } },
        { "40 matches centres", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceCenter).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetPosition().x == 0.25f && f.c->GetPosition().y == -0.5f; } },
        { "40 with a stranger does nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceCenter).P(f.c).P(&f.iStranger).End(); },
          []( F &f ) { return f.c->GetPosition().x == 0.0f; } },
        { "41", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceBottomLeftCorner).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetPosition().y != 0.0f; } },
        { "42", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceTopLeftCorner).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetPosition().y != 0.0f; } },
        { "43", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceBottomRightCorner).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetPosition().x != 0.0f; } },
        { "44", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceTopRightCorner).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetPosition().x != 0.0f; } },
        { "45 width at target completes though the height differs",
          []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(f.c).N(50.0f).N(1.0f).N(1e6f).End(); },
          []( F &f ) { return f.c->GetSize().x == 1.0f && f.c->GetSize().y == 1.0f; } },
        { "46 height", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateHeight).P(f.c).N(25.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->GetSize().x == 1.0f && f.c->GetSize().y == 0.5f; } },
        { "47 width", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetWidth).P(f.c).N(25.0f).End(); },
          []( F &f ) { return f.c->GetSize().x == 0.5f && f.c->GetSize().y == 1.0f; } },
        { "48 height", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetHeight).P(f.c).N(25.0f).End(); },
          []( F &f ) { return f.c->GetSize().x == 1.0f && f.c->GetSize().y == 0.5f; } },
        { "49", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceWidth).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetSize().x == 0.5f && f.c->GetSize().y == 1.0f; } },
        { "50", []( F &f ) { f.Code().Cmd(A::kCommandTypeMatchScreenSpaceHeight).P(f.c).P(f.u).End(); },
          []( F &f ) { return f.c->GetSize().x == 1.0f && f.c->GetSize().y == 0.5f; } },
        { "51 edit text", []( F &f ) { f.ed->EditSetText(String("e")); f.Code().Cmd(A::kCommandTypeCopyEditTextToRegister).P(f.ed).N(1.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(1) == 3 && std::strcmp(f.a->RegisterGet_String(1), "e") == 0; } },
        { "51 not an edit: empty", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyEditTextToRegister).P(&f.iStranger).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 3 && *f.a->RegisterGet_String(0) == 0; } },
        { "51 register 4: nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyEditTextToRegister).P(f.ed).N(4.0f).End(); },
          []( F &f ) { for (uint32_t i = 0; i < 4; ++i) if (f.a->RegisterGet_Type(i)) return false; return true; } },
        { "51 register -1: nothing", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyEditTextToRegister).P(f.ed).N(-1.0f).End(); },
          []( F &f ) { for (uint32_t i = 0; i < 4; ++i) if (f.a->RegisterGet_Type(i)) return false; return true; } },
        { "52 tag", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyTagToRegister).P(f.c).N(3.9f).End(); },
          []( F &f ) { return std::strcmp(f.a->RegisterGet_String(3), "c") == 0; } },
        { "52 untagged: empty", []( F &f ) { f.a->RegisterSet_Number(2, 1.0f); f.Code().Cmd(A::kCommandTypeCopyTagToRegister).P(f.u).N(2.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(2) == 3 && *f.a->RegisterGet_String(2) == 0; } },
        { "53 checked", []( F &f ) { f.chk->CheckSetChecked(true); f.Code().Cmd(A::kCommandTypeCopyCheckStateToRegister).P(f.chk).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 1 && f.a->RegisterGet_Boolean(0); } },
        { "53 not a check: false", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyCheckStateToRegister).P(f.c).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 1 && !f.a->RegisterGet_Boolean(0); } },
        { "54 item text", []( F &f ) { f.lst->ListAddColumn(); f.lst->ListAddItem(String("zero")); f.lst->ListAddItem(String("one"));
                                       f.Code().Cmd(A::kCommandTypeCopyListItemTextToRegister).P(f.lst).N(1.0f).N(0.0f).N(0.0f).End(); },
          []( F &f ) { return std::strcmp(f.a->RegisterGet_String(0), "one") == 0; } },
        { "54 past the end: empty", []( F &f ) { f.lst->ListAddColumn(); f.lst->ListAddItem(String("zero"));
                                       f.Code().Cmd(A::kCommandTypeCopyListItemTextToRegister).P(f.lst).N(1.0f).N(0.0f).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 3 && *f.a->RegisterGet_String(0) == 0; } },
        { "55 last selected", []( F &f ) { f.lst->ListAddColumn(); for (const char *s : { "a", "b", "c" }) f.lst->ListAddItem(String(s));
                                           f.lst->ListSelectItemAt(0, true); f.lst->ListSelectItemAt(2, true);
                                           f.Code().Cmd(A::kCommandTypeCopyListLastSelectedItemToRegister).P(f.lst).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 2 && f.a->RegisterGet_Number(0) == 2.0f; } },
        { "55 no selection: -1", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyListLastSelectedItemToRegister).P(f.lst).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Number(0) == -1.0f; } },
        { "55 not a list: -1", []( F &f ) { f.Code().Cmd(A::kCommandTypeCopyListLastSelectedItemToRegister).P(f.c).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Number(0) == -1.0f; } },
        { "56 progress", []( F &f ) { f.prg->ProgressSetValue(77); f.Code().Cmd(A::kCommandTypeCopyProgressValueToRegister).P(f.prg).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Number(0) == 77.0f; } },
        { "56 not a progress: 0", []( F &f ) { f.c->ProgressSetValue(77); f.Code().Cmd(A::kCommandTypeCopyProgressValueToRegister).P(f.c).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Type(0) == 2 && f.a->RegisterGet_Number(0) == 0.0f; } },
        { "57 slider", []( F &f ) { f.sld->SliderSetRange(-100, 100); f.sld->SliderSetValue(-30);
                                    f.Code().Cmd(A::kCommandTypeCopySliderValueToRegister).P(f.sld).N(0.0f).End(); },
          []( F &f ) { return f.a->RegisterGet_Number(0) == -30.0f; } },
        { "58 degrees", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetRotation).P(f.c).N(90.0f).End(); },
          []( F &f ) { return f.c->GetRotation() == 90.0f * kRad; } },
        { "59 with no duration", []( F &f ) { f.Code().Cmd(A::kCommandTypeInterpolateRotation).P(f.c).N(45.0f).N(1.0f).N(0.0f).End(); },
          []( F &f ) { return f.c->GetRotation() == 45.0f * kRad; } },
        { "60 offset", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBackgroundImageUVOffset).P(f.c).N(0.5f).N(2.0f).End(); },
          []( F &f ) { return f.c->GetBackgroundImageOffset().x == 0.5f && f.c->GetBackgroundImageOffset().y == 2.0f; } },
        { "61 scale", []( F &f ) { f.Code().Cmd(A::kCommandTypeSetBackgroundImageUVScale).P(f.c).N(3.0f).N(4.0f).End(); },
          []( F &f ) { return f.c->GetBackgroundImageScale().x == 3.0f && f.c->GetBackgroundImageScale().y == 4.0f; } },
        { "62 to 65 without a bank", []( F &f ) { f.Code().Cmd(A::kCommandTypeStopSound).N(3.0f).End().Cmd(A::kCommandTypePauseSound).N(-1.0f).End()
                                                         .Cmd(A::kCommandTypeResumeSound).N(1e20f).End().Cmd(A::kCommandTypePlaySoundLoop).N(3.0f).N(255.0f).End(); },
          []( F & ) { return true; } },
        { "66 adds", []( F &f ) { f.c->SetRotation(1.0f); f.Code().Cmd(A::kCommandTypeRotate).P(f.c).N(90.0f).End(); },
          []( F &f ) { return f.c->GetRotation() == 1.0f + 90.0f * kRad; } },
        { "a missing argument reads as nothing",
          []( F &f ) { f.Code().Cmd(A::kCommandTypeSetPosition).P(f.c).N(50.0f).End(); },
          // The missing y reads the end mark as its tag, the end read eats the marker's code byte
          []( F &f ) { return f.c->GetPosition().x == 0.0f && f.c->GetPosition().y == -1.0f; }, false },
        { "integer tags read as numbers and booleans",
          []( F &f ) { CommandBuffer &o = const_cast<CommandBuffer &>(f.a->GetCode());
                       f.Code().Cmd(A::kCommandTypeSetVisible).P(f.c); o.Write_uint8(A::kTagInt16); o.Write_int16(0); f.Code().End();
                       f.Code().Cmd(A::kCommandTypeSetOpacity).P(f.c); o.Write_uint8(A::kTagInt8); o.Write_int8(-2); f.Code().End(); },
          []( F &f ) { return !f.c->IsVisible() && f.c->GetOpacity() == 254; } },
    };
    for (const Row &r : aRows)
    {
        Fresh();
        r.fWrite(*this);
        EXPECT_EQ(Run(), r.bMarkerRuns) << r.pName << ": the marker";
        EXPECT_TRUE(r.fCheck(*this)) << r.pName;
    }
}

TEST_F(HUDActionCommandTest, InterpolatedColoursTruncatePerChannel)
{
    c->SetBackgroundColor(GFXColor());
    GFXColor o;
    o.SetR8G8B8A8(0);
    c->SetBackgroundColor(o);
    Code().Cmd(A::kCommandTypeInterpolateBackgroundColor).P(c).N(255.0f).N(128.0f).N(64.0f).N(33.0f).N(1.0f).N(1000.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.5f);
    EXPECT_EQ(Rgba(c->GetBackgroundColor()), 0x7F402010u);
    t->RunOneFrame(0.5f);
    t->RunOneFrame(0.5f);
    EXPECT_EQ(Rgba(c->GetBackgroundColor()), 0xFF804021u);
    EXPECT_FALSE(a->IsRunning());
}

TEST_F(HUDActionCommandTest, CallActionWithAndWithoutWait)
{
    HUDActionCode(b).Cmd(A::kCommandTypeSleep).N(200.0f).End();
    // Waiting: the caller holds until b's run ends, then goes on after the command (its arguments skipped)
    Code().Cmd(A::kCommandTypeCallAction).P(b).B(true).N(1.0f).S("two").End().Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsWaiting());
    EXPECT_EQ(b->GetCallArgumentCount(), 2u);
    EXPECT_STREQ(b->CallArgumentGet_String(1), "two");
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsRunning());
    EXPECT_NE(c->GetOpacity(), 7u);
    t->RunOneFrame(0.1f);                                           // b completes after a's step
    EXPECT_FALSE(b->IsRunning());
    EXPECT_TRUE(a->IsRunning());
    t->RunOneFrame(0.1f);                                           // a sees it gone and goes on
    EXPECT_EQ(c->GetOpacity(), 7u);
    EXPECT_FALSE(a->IsRunning());

    // Already running: with wait, a waits for that run; without, the call is refused and a goes on
    Fresh();
    HUDActionCode(b).Cmd(A::kCommandTypeSleep).N(150.0f).End();
    t->CallAction(b);
    Code().Cmd(A::kCommandTypeCallAction).P(b).B(true).N(5.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsRunning());
    EXPECT_EQ(b->GetCallArgumentCount(), 1u);                       // pushed though the call was refused
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(b->IsRunning());
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(b->IsRunning());
    EXPECT_FALSE(a->IsRunning());                                   // b, ahead in the list, left before a's step

    Fresh();
    HUDActionCode(b).Cmd(A::kCommandTypeSleep).N(150.0f).End();
    t->CallAction(b);
    t->RunOneFrame(0.1f);
    Code().Cmd(A::kCommandTypeCallAction).P(b).B(false).End().Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.01f);
    EXPECT_EQ(c->GetOpacity(), 7u);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_FLOAT_EQ(b->GetStepTime(), 0.11f);                       // not restarted

    // A stranger as the action: its arguments are dropped, the wait ends at once
    Fresh();
    Code().Cmd(A::kCommandTypeCallAction).P(&iStranger).B(true).N(1.0f).B(true).End();
    EXPECT_TRUE(Run());
}

// The event commands in a running game with one user and one runtime object
class HUDActionEventTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        pUser = g.pGame->CreatePlayer(1, 0, 0);
        ASSERT_NE(pUser, nullptr);
        t = pUser->GetHUDTree();
        ASSERT_NE(t, nullptr);
        a = t->CreateAction("a");
        c = t->CreateElement(HUDElement::kComponentTypeLabel, "c");
        o = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
        (g.pGame->*GameAccess::pRuntimeObjects).Add(0x80000010u, o);
        o->AddRef();
        mm = g.pGame->GetMessageManager();
        mm->GetAIMessageBuffer().Empty(false);
    }
    void TearDown( ) override
    {
        o->Release();
    }
    std::vector<uint8_t> Messages( )
    {
        const CommandBuffer &b = mm->GetAIMessageBuffer();
        return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
    }
    void Step( )
    {
        t->CallAction(a);
        t->RunOneFrame(0.1f);
    }

    VelmoTest::AIGame g;
    GamePlayer *pUser           = nullptr;
    HUDTree    *t               = nullptr;
    HUDAction  *a               = nullptr;
    HUDElement *c               = nullptr;
    Object     *o               = nullptr;
    MessageManager *mm          = nullptr;
};

TEST_F(HUDActionEventTest, ToAUserWithEveryKindOfArgument)
{
    HUDActionCode(a).Cmd(A::kCommandTypeSendEventToUser).R(A::kRuntimeValueCurrentUser).S("Hero").S("onHit")
                    .B(true).N(2.5f).S("x").P(o).P(c).R(A::kRuntimeValueLastClickedZoneID).End();
    Step();
    uint32_t iUser = 0, iScene = 0;
    EXPECT_TRUE(Corvane::ClientCore::PeekAIMessageTargetID(mm->GetAIMessageBuffer(), iUser, iScene));
    EXPECT_EQ(iUser, 1u);
    String sName;
    uint8_t n = 0;
    EXPECT_GT(Corvane::ClientCore::PeekAIMessageHandlerName(mm->GetAIMessageBuffer(), sName, n), 0u);
    EXPECT_EQ(n, 7u);                                               // the handler and six arguments
    // The object goes by its key; the component and the run-time value that yields nothing as nil
    VelmoTest::ByteWriter w;
    w.U8(17).U32(1).U32(5).Chars("Hero").U8(0).U8(7).U8(9).U32(6).Chars("onHit").U8(0)
     .U8(1).U8(1).U8(8).F32(2.5f).U8(9).U32(2).Chars("x").U8(0).U8(10).U32(o->GetKey()).U8(0).U8(0);
    VelmoTest::ByteWriter r;
    r.U16(uint16_t(w.Size())).Bytes(w.Data());
    EXPECT_EQ(Messages(), r.Data());
}

TEST_F(HUDActionEventTest, ToAnObject)
{
    HUDActionCode(a).Cmd(A::kCommandTypeSendEventToObject).P(o).S("Hero").S("onHit").N(1.0f).End();
    Step();
    VelmoTest::ByteWriter w;
    w.U8(1).U32(0).U32(0x80000010u).U32(5).Chars("Hero").U8(0).U8(2).U8(9).U32(6).Chars("onHit").U8(0).U8(8).F32(1.0f);
    VelmoTest::ByteWriter r;
    r.U16(uint16_t(w.Size())).Bytes(w.Data());
    EXPECT_EQ(Messages(), r.Data());
}

// A destroyed object, a component, null, or a user that is an object: one warning each, nothing
// sent, the arguments consumed; the next message carries only its own arguments
TEST_F(HUDActionEventTest, BadTargetsSendNothing)
{
    Object *pGone = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000011u);
    const void *pGoneAddress = pGone;
    pGone->Release();
    const struct { uint8_t iCode; const void *p; const char *pModel; } aRows[] = {
        { A::kCommandTypeSendEventToObject, pGoneAddress, "Hero" },
        { A::kCommandTypeSendEventToObject, c, "Hero" },
        { A::kCommandTypeSendEventToObject, nullptr, nullptr },
        { A::kCommandTypeSendEventToUser, nullptr, "Hero" },
        { A::kCommandTypeSendEventToUser, o, "Hero" },
        { A::kCommandTypeSendEventToObject, pUser, "Hero" },
    };
    for (const auto &r : aRows)
    {
        t->DestroyAction(a);
        a = t->CreateAction("a");
        LogCapture oLog;
        HUDActionCode(a).Cmd(r.iCode).P(r.p).S(r.pModel).S("onHit").N(1.0f).S("y").End()
                        .Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
        c->SetOpacity(1);
        Step();
        EXPECT_EQ(oLog.aLines(), std::vector<std::string>{ std::string("5:Could not send message to ai : \"") + (r.pModel ? r.pModel : "nil") + "\"" });
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(c->GetOpacity(), 7u);
        EXPECT_EQ(mm->GetPushedArgumentCount(), 0u);
    }
    // No running game at all
    Kernel::GetInstance()->pCurrentGame = nullptr;
    t->DestroyAction(a);
    a = t->CreateAction("a");
    LogCapture oLog;
    HUDActionCode(a).Cmd(A::kCommandTypeSendEventToUser).P(pUser).S("Hero").S("onHit").End();
    Step();
    EXPECT_EQ(oLog.aLines().size(), 1u);
    Kernel::GetInstance()->pCurrentGame = g.pGame;
    EXPECT_TRUE(Messages().empty());
}
