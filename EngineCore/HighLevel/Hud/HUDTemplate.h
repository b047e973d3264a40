/*
 * Keeps component, action and timer descriptions in three tables sorted by tag and moves them to
 * and from a versioned file. Descriptions refer to each other by tag, not by pointer: a component
 * names its parent and its event actions, a timer its tick action. Editing goes through the
 * Create, Get and Remove methods. Loading fills the same tables section by section through a
 * Reader, then opens parent cycles once the components are in. Saving walks the tables in index
 * order and writes what the loader reads back. An index holds until the next add or remove in its
 * table.
 */
#pragma once
// A HUD template (resource type 19): the description, once, of a set of components, actions and
// timers that any user's HUD receives copies of under an instance name. Each description lives
// under a tag unique in its table; the three tables keep String::CompareFast order (shorter tags
// first), so index order is tag order for instantiation, saving and reference search alike. The
// template owns its descriptions; the descriptions hold one reference to each resource they show.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXFont;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class MOVMovie;

class HUDTemplate : public Resource
{
public:
    // Stamped on a saved file, and the highest version the reader works with. A new field in the
    // element record needs a higher number here, a version test in ReadElement, a write at the
    // same place in WriteElement and, when it is common to all kinds, its size in
    // MinElementRecord. For example, the blend mode is stored from version 7, so a version 6
    // record goes straight from fill mode to shape type.
    static constexpr uint8_t  kFileVersion      = 12;
    // The largest count a 16-bit field can hold, 65535; one more would wrap to 0 when written.
    // Elements are counted in 32 bits and are not held to this limit.
    static constexpr uint32_t kMaxFileEntries   = 0xFFFF;          // actions, timers, lines of one action
    // Bounds the search for a free tag during a load. A second record tagged "menu" is stored as
    // "menu0" and a third as "menu00". A record still refused with 64 zeros added is dropped, and
    // reading goes on with the next one.
    static constexpr uint32_t kMaxTagSuffixes   = 64;              // "0"s a loaded element tag may receive

    // One component. Only the common fields and those of its kind have an effect; the kind's
    // enumerations are those of HUDElement. Resource fields are counted and set through setters.
    class ElementDesc
    {
    public:
        // Resource fields, in the order in which reference searches walk them
        enum ResourceSlot : uint8_t
        {
            // These numbers index aResources and do not reach the file: the reader and the writer
            // name each slot in an order of their own, with the top arrow image before the bottom
            // one, for instance. Reordering them changes how searches walk the slots but not the
            // format. kSlotCount must stay last, since it sizes the array and bounds GetResource.
            kSlotBackgroundImage = 0, kSlotLabelFont, kSlotEditFont, kSlotCheckFont, kSlotCheckCheckedIcon,
            kSlotCheckUncheckedIcon, kSlotButtonFont, kSlotListFont, kSlotMovieClip, kSlotRenderMap, kSlotPixelMap,
            kSlotListItemsBackgroundImage, kSlotListItemsBackgroundImageSelected,
            kSlotListScrollBarArrowBottomImage, kSlotListScrollBarArrowTopImage,
            kSlotListScrollBarBackgroundBottomImage, kSlotListScrollBarBackgroundMiddleImage,
            kSlotListScrollBarBackgroundTopImage, kSlotListScrollBarForegroundBottomImage,
            kSlotListScrollBarForegroundMiddleImage, kSlotListScrollBarForegroundTopImage,
            kSlotSliderThumbImage, kSlotCount
        };
        enum Flag : uint32_t
        {
            // Bit 2 has no name here, but the word is loaded and saved whole, so a file that
            // carries it keeps it. Bit 31 needs the unsigned 32-bit base type.
            kFlagVisible = 1u << 0, kFlagActive = 1u << 1, kFlagAspectInvariant = 1u << 3, kFlagTextAntialiased = 1u << 4,
            kFlagIgnoredByMouse = 1u << 5, kFlagAdjustedToNearestPixels = 1u << 6, kFlagExpanded = 1u << 31,
        };
        enum ListFlag : uint8_t
        {
            // Stored as one byte, which leaves bits 6 and 7 for further flags before the format
            // has to change.
            kListSingleSelection = 1 << 0, kListSmoothScrolling = 1 << 1, kListSelectionDisabled = 1 << 2,
            kListMouseScrollWheel = 1 << 3, kListSingleSelectionTogglingDisabled = 1 << 4, kListFingerScrolling = 1 << 5,
        };
        static constexpr uint8_t kEditSecure = 1 << 0;

        // A description created in code starts invisible, with zero size, opacity and image scale,
        // so its creator must set these. The kind is asked for here because it decides which part
        // of the record is read and written.
        explicit    ElementDesc     ( uint8_t iKind )               : iType(iKind) { }   // all zero but the kind
                   ~ElementDesc     ( );                            // releases every resource held
        // Member-wise copies would hold the same references twice: Copy is the only copy
                    ElementDesc     ( const ElementDesc & )         = delete;
        ElementDesc &operator=      ( const ElementDesc & )         = delete;
        void        Copy            ( const ElementDesc &o );       // every field, references counted anew

        // Flags
        bool        IsVisible       ( ) const                       { return (iFlags & kFlagVisible) != 0; }
        bool        IsActive        ( ) const                       { return (iFlags & kFlagActive) != 0; }
        bool        IsAspectInvariant( ) const                      { return (iFlags & kFlagAspectInvariant) != 0; }
        bool        IsTextAntialiased( ) const                      { return (iFlags & kFlagTextAntialiased) != 0; }
        bool        IsIgnoredByMouse( ) const                       { return (iFlags & kFlagIgnoredByMouse) != 0; }
        bool        IsAdjustedToNearestPixels( ) const              { return (iFlags & kFlagAdjustedToNearestPixels) != 0; }
        bool        IsExpanded      ( ) const                       { return (iFlags & kFlagExpanded) != 0; }
        void        SetVisible      ( bool b )                      { SetBit(iFlags, kFlagVisible, b); }
        void        SetActive       ( bool b )                      { SetBit(iFlags, kFlagActive, b); }
        void        SetAspectInvariant( bool b )                    { SetBit(iFlags, kFlagAspectInvariant, b); }
        void        SetTextAntialiased( bool b )                    { SetBit(iFlags, kFlagTextAntialiased, b); }
        void        SetIgnoredByMouse( bool b )                     { SetBit(iFlags, kFlagIgnoredByMouse, b); }
        void        SetAdjustedToNearestPixels( bool b )            { SetBit(iFlags, kFlagAdjustedToNearestPixels, b); }
        void        SetExpanded     ( bool b )                      { SetBit(iFlags, kFlagExpanded, b); }
        bool        UseListSingleSelection( ) const                 { return (iListFlags & kListSingleSelection) != 0; }
        bool        UseListSmoothScrolling( ) const                 { return (iListFlags & kListSmoothScrolling) != 0; }
        bool        IsListSelectionDisabled( ) const                { return (iListFlags & kListSelectionDisabled) != 0; }
        bool        UseListMouseScrollWheel( ) const                { return (iListFlags & kListMouseScrollWheel) != 0; }
        bool        IsSingleSelectionTogglingDisabled( ) const      { return (iListFlags & kListSingleSelectionTogglingDisabled) != 0; }
        bool        UseListFingerScrolling( ) const                 { return (iListFlags & kListFingerScrolling) != 0; }
        void        SetListUseSingleSelection( bool b )             { SetBit(iListFlags, kListSingleSelection, b); }
        void        SetListUseSmoothScrolling( bool b )             { SetBit(iListFlags, kListSmoothScrolling, b); }
        void        SetListDisableSelection( bool b )               { SetBit(iListFlags, kListSelectionDisabled, b); }
        void        SetListUseMouseScrollWheel( bool b )            { SetBit(iListFlags, kListMouseScrollWheel, b); }
        void        SetListDisableSingleSelectionToggling( bool b ) { SetBit(iListFlags, kListSingleSelectionTogglingDisabled, b); }
        void        SetListUseFingerScrolling( bool b )             { SetBit(iListFlags, kListFingerScrolling, b); }
        bool        IsEditSecure    ( ) const                       { return (iEditFlags & kEditSecure) != 0; }
        void        SetEditIsSecure ( bool b )                      { SetBit(iEditFlags, kEditSecure, b); }

        // Resources: a setter releases the one held and counts the new one (the same one: nothing)
        Resource   *GetResource     ( ResourceSlot e ) const        { return e < kSlotCount ? aResources[e] : nullptr; }
        // Matching the type is the caller's duty, because the typed getters below hand the pointer
        // out as a concrete class. ReadResource compares the resource's type with GetSlotType
        // before it calls this.
        void        SetResource     ( ResourceSlot e, Resource *p ); // p must be of the slot's type
        static Resource::Type GetSlotType( ResourceSlot e );        // texture, font, movie, render map, pixel map
        GFXTexture *GetBackgroundImage( ) const;
        GFXFont    *GetLabelFont    ( ) const;
        GFXFont    *GetEditFont     ( ) const;
        GFXFont    *GetCheckFont    ( ) const;
        GFXFont    *GetButtonFont   ( ) const;
        GFXFont    *GetListFont     ( ) const;
        GFXTexture *GetListItemsBackgroundImage( ) const;
        GFXTexture *GetListItemsBackgroundImageSelected( ) const;
        GFXTexture *GetListScrollBarArrowTopImage( ) const;
        GFXTexture *GetListScrollBarArrowBottomImage( ) const;
        GFXTexture *GetListScrollBarBackgroundTopImage( ) const;
        GFXTexture *GetListScrollBarBackgroundMiddleImage( ) const;
        GFXTexture *GetListScrollBarBackgroundBottomImage( ) const;
        GFXTexture *GetListScrollBarForegroundTopImage( ) const;
        GFXTexture *GetListScrollBarForegroundMiddleImage( ) const;
        GFXTexture *GetListScrollBarForegroundBottomImage( ) const;
        MOVMovie   *GetMovieClip    ( ) const;
        GFXTexture *GetSliderThumbImage( ) const;
        GFXRenderMap *GetRenderMap  ( ) const;
        GFXPixelMap *GetPixelMap    ( ) const;
        GFXTexture *GetCheckCheckedIcon( ) const;
        GFXTexture *GetCheckUncheckedIcon( ) const;
        void        SetBackgroundImage( GFXTexture *p );
        void        SetLabelFont    ( GFXFont *p );
        void        SetEditFont     ( GFXFont *p );
        void        SetCheckFont    ( GFXFont *p );
        void        SetButtonFont   ( GFXFont *p );
        void        SetListFont     ( GFXFont *p );
        void        SetListItemsBackgroundImage( GFXTexture *p );
        void        SetListItemsBackgroundImageSelected( GFXTexture *p );
        void        SetListScrollBarArrowTopImage( GFXTexture *p );
        void        SetListScrollBarArrowBottomImage( GFXTexture *p );
        void        SetListScrollBarBackgroundTopImage( GFXTexture *p );
        void        SetListScrollBarBackgroundMiddleImage( GFXTexture *p );
        void        SetListScrollBarBackgroundBottomImage( GFXTexture *p );
        void        SetListScrollBarForegroundTopImage( GFXTexture *p );
        void        SetListScrollBarForegroundMiddleImage( GFXTexture *p );
        void        SetListScrollBarForegroundBottomImage( GFXTexture *p );
        void        SetMovieClip    ( MOVMovie *p );
        void        SetSliderThumbImage( GFXTexture *p );
        void        SetRenderMap    ( GFXRenderMap *p );
        void        SetPixelMap     ( GFXPixelMap *p );
        void        SetCheckCheckedIcon( GFXTexture *p );
        void        SetCheckUncheckedIcon( GFXTexture *p );

        // Common (plain data)
        String      sParentTag;                                     // container description; empty: top level
        // Selects the kind-specific part of the record. Fields and resources of other kinds can be
        // set, and the resources stay counted, but WriteElement leaves them out, so they are gone
        // after a save and a load.
        uint8_t     iType           = 0;                            // HUDElement::Type, set at creation
        // Read from version 5 on, as iBlendMode is from version 7 on; older files leave the 0
        // given here.
        uint8_t     iOrigin         = 0;
        uint8_t     iOpacity        = 0;
        uint8_t     iFillMode       = 0;
        uint8_t     iBlendMode      = 0;
        uint8_t     iShapeType      = 0;
        uint8_t     iZOrder         = 0;
        uint32_t    iFlags          = 0;                            // Flag bits; 0: invisible and inactive
        Vector2     vPosition       = Vector2(0.0f, 0.0f);         // in the parent's space
        Vector2     vSize           = Vector2(0.0f, 0.0f);
        float       fRotation       = 0.0f;                         // radians
        // A file older than version 4 gives 0.05 here, not the 0 of a new description.
        float       fShapeRoundRectangleFactor = 0.0f;
        GFXColor    oBackgroundColor;
        GFXColor    oForegroundColor;
        GFXColor    oBorderColor;
        Vector2     vBackgroundImageOffset = Vector2(0.0f, 0.0f);  // texture coordinates
        // A file older than version 11 gives (1, 1), together with a zero offset and clamping on
        // both axes. A new description keeps (0, 0) until its creator sets a scale.
        Vector2     vBackgroundImageScale = Vector2(0.0f, 0.0f);
        uint8_t     iBackgroundImageWrapU = 0;                      // 0 repeat, 1 clamp
        uint8_t     iBackgroundImageWrapV = 0;
        // The four event tags are not looked up when they are loaded: the file stores components
        // before actions, so the named action is not in the table yet. Files older than version 2
        // have no event tags and leave them empty.
        String      sOnGainFocusAction;                             // action tags of the same template
        String      sOnLoseFocusAction;
        String      sOnMouseEnterAction;
        String      sOnMouseLeaveAction;

        // Label
        uint8_t     iLabelTextCase  = 0;
        // Encoding is read from version 11 and direction from version 12; older files leave both
        // 0. The same holds for the edit, check, button and list fields of these names.
        uint8_t     iLabelTextEncoding = 0;
        uint8_t     iLabelTextDirection = 0;
        uint8_t     iLabelTextHAlign = 0;
        uint8_t     iLabelTextVAlign = 0;
        String      sLabelText;
        float       fLabelTextHeight = 0.0f;
        float       fLabelTextLetterSpacing = 0.0f;
        // Files older than version 8 do not store a line spacing. The loader then puts 0.05 here,
        // and likewise in the edit, check, button and list parts.
        float       fLabelTextLineSpacing = 0.0f;

        // Edit
        String      sEditText;
        float       fEditTextHeight = 0.0f;
        float       fEditTextLetterSpacing = 0.0f;
        float       fEditTextLineSpacing = 0.0f;
        String      sEditOnChangedAction;
        // Read from version 12, like iCheckFlags. An edit field from an older file therefore comes
        // in with kEditSecure clear.
        uint8_t     iEditFlags      = 0;                            // kEditSecure
        uint8_t     iEditTextCase   = 0;
        uint8_t     iEditTextEncoding = 0;
        uint8_t     iEditTextDirection = 0;
        uint8_t     iEditTextHAlign = 0;
        uint8_t     iEditTextVAlign = 0;

        // Check
        uint8_t     iCheckTextCase  = 0;
        uint8_t     iCheckTextEncoding = 0;
        uint8_t     iCheckTextDirection = 0;
        uint8_t     iCheckTextHAlign = 0;
        uint8_t     iCheckTextVAlign = 0;
        uint8_t     iCheckFlags     = 0;                            // kept and saved only
        String      sCheckText;
        float       fCheckTextHeight = 0.0f;
        float       fCheckTextLetterSpacing = 0.0f;
        float       fCheckTextLineSpacing = 0.0f;
        String      sCheckOnCheckedAction;
        String      sCheckOnUncheckedAction;

        // Button
        String      sButtonText;
        float       fButtonTextHeight = 0.0f;
        float       fButtonTextLetterSpacing = 0.0f;
        float       fButtonTextLineSpacing = 0.0f;
        // Read from version 3, while sButtonOnClickedAction is read from version 1. A version 2
        // button thus has the second tag but not this one.
        String      sButtonOnClickAction;
        String      sButtonOnClickedAction;
        uint8_t     iButtonTextCase = 0;
        uint8_t     iButtonTextEncoding = 0;
        uint8_t     iButtonTextDirection = 0;
        uint8_t     iButtonTextHAlign = 0;
        uint8_t     iButtonTextVAlign = 0;

        // Progress and slider
        uint8_t     iProgressValue  = 0;
        uint8_t     iProgressType   = 0;
        uint8_t     iSliderType     = 0;
        int16_t     iSliderValue    = 0;
        int16_t     iSliderRangeMin = 0;
        int16_t     iSliderRangeMax = 0;
        String      sSliderOnChangedAction;

        // List
        float       fListTextHeight = 0.0f;
        float       fListTextLetterSpacing = 0.0f;
        float       fListTextLineSpacing = 0.0f;
        uint8_t     iListTextCase   = 0;
        uint8_t     iListTextEncoding = 0;
        uint8_t     iListTextDirection = 0;
        uint8_t     iListFlags      = 0;                            // ListFlag bits
        float       fListTextLeftMargin = 0.0f;
        float       fListTextRightMargin = 0.0f;
        String      sListOnSelectionChangedAction;
        float       fListItemsHeight = 0.0f;
        // The seven list colours are stored from version 6. For older files the loader sets fixed
        // colours, and the list images stay null.
        GFXColor    oListItemsBackgroundColorOdd;
        GFXColor    oListItemsBackgroundColorEven;
        GFXColor    oListItemsBackgroundColorSelected;
        GFXColor    oListItemsForegroundColorSelected;
        GFXColor    oListScrollBarBackgroundColor;
        GFXColor    oListScrollBarForegroundColor;
        GFXColor    oListScrollBarArrowColor;
        // Both scroll bar measures are stored from version 10; an older file gives 0.05 for each.
        float       fListVScrollBarWidth = 0.0f;
        float       fListVScrollBarArrowsHeight = 0.0f;

    private:
        // Works in 32 bits and narrows back, so one function serves the byte fields and the 32-bit
        // word. With iListFlags at 0x05, clearing kListSelectionDisabled computes 0x05 &
        // 0xFFFFFFFB, which is 0x01, and setting it again gives 0x05. Bits outside f are kept.
        template<class T> static void SetBit( T &iBits, uint32_t f, bool b ) { iBits = b ? T(iBits | f) : T(iBits & ~f); }

        // Starts all null, and null means that nothing is held. Each other entry stands for one
        // counted reference, which the destructor gives back, so a pointer stored here without
        // counting it would be released once too often.
        Resource   *aResources[kSlotCount] = { };                   // counted
    };

    // One action: its code as text, one command a line
    class ActionDesc
    {
    public:
        static constexpr uint32_t kFlagExpanded = 1u << 31;

                    ActionDesc      ( )                             { }
                    ActionDesc      ( const ActionDesc & )          = delete;
        ActionDesc &operator=       ( const ActionDesc & )          = delete;
        bool        IsExpanded      ( ) const                       { return (iFlags & kFlagExpanded) != 0; }
        void        SetExpanded     ( bool b )                      { iFlags = b ? (iFlags | kFlagExpanded) : (iFlags & ~kFlagExpanded); }

        // Empty lines are saved but dropped on load, so positions can shift between the two: "a",
        // "", "b" comes back as "a", "b". More than kMaxFileEntries lines in one action make Save
        // refuse the whole template.
        Array<String, 0> aLines;
        // Kept in memory only: SaveActions does not write it, so a loaded action starts with its
        // flags clear. The flags of an ElementDesc, in contrast, are saved.
        uint32_t    iFlags          = 0;
        // Stored from version 9; actions of older files get an empty note.
        String      sNote;                                          // free text, read by nothing at run time
    };

    // One timer
    class TimerDesc
    {
    public:
                    TimerDesc       ( )                             { }
                    TimerDesc       ( const TimerDesc & )           = delete;
        TimerDesc  &operator=       ( const TimerDesc & )           = delete;

        uint32_t    iPeriod         = 0;                            // milliseconds
        String      sOnTickAction;                                  // action tag; empty: none
    };

    // Creation (by the resource factory) and references
    static bool     Create          ( HUDTemplate **ppOut );        // false, logged, when out of memory
    void            Release         ( ) override;

    // Element descriptions. Indexed forms give null or do nothing at or past the count.
    ElementDesc    *CreateElement   ( const String &sTag, uint8_t iKind );  // null: empty or used tag
    ElementDesc    *GetElement      ( const String &sTag );
    const ElementDesc *GetElement   ( const String &sTag ) const;
    uint32_t        GetElementCount ( ) const                       { return oElements.GetCount(); }
    // The table stores pointers, so GetAt gives the address of one and the star yields the
    // description. Since index order is tag order, an added entry shifts those after it: with "b"
    // alone at 0, adding "a" moves it to 1.
    ElementDesc    *GetElementAt    ( uint32_t i )                  { return i < oElements.GetCount() ? *oElements.GetAt(i) : nullptr; }
    const ElementDesc *GetElementAt ( uint32_t i ) const            { return i < oElements.GetCount() ? *oElements.GetAt(i) : nullptr; }
    // Points at the key inside the table, so copy the tag before adding or removing entries.
    const String   *GetElementTagAt ( uint32_t i ) const            { return i < oElements.GetCount() ? oElements.GetKeyAt(i) : nullptr; }
    // Takes the tag by value because a caller may pass the key held by the table, or the parent
    // tag of a description below it, and both go away during the removal.
    void            RemoveElement   ( String sTag );                // with every description below it
    // A component created later under the freed tag takes over the children left behind. If there
    // is none by the next save, their parent tags are emptied and they become top level.
    void            RemoveElementAt ( uint32_t i );                 // alone: its children keep their parent tag
    void            RemoveAllElements( );

    // Action descriptions
    ActionDesc     *CreateAction    ( const String &sTag );         // null: empty or used tag
    ActionDesc     *GetAction       ( const String &sTag );
    const ActionDesc *GetAction     ( const String &sTag ) const;
    uint32_t        GetActionCount  ( ) const                       { return oActions.GetCount(); }
    ActionDesc     *GetActionAt     ( uint32_t i )                  { return i < oActions.GetCount() ? *oActions.GetAt(i) : nullptr; }
    const ActionDesc *GetActionAt   ( uint32_t i ) const            { return i < oActions.GetCount() ? *oActions.GetAt(i) : nullptr; }
    const String   *GetActionTagAt  ( uint32_t i ) const            { return i < oActions.GetCount() ? oActions.GetKeyAt(i) : nullptr; }
    void            RemoveAction    ( const String &sTag );
    // To remove several entries by index, go from the last one down, since each removal moves the
    // later entries one place forward.
    void            RemoveActionAt  ( uint32_t i );
    void            RemoveAllActions( );

    // Timer descriptions
    TimerDesc      *CreateTimer     ( const String &sTag );         // null: empty or used tag
    TimerDesc      *GetTimer        ( const String &sTag );
    const TimerDesc *GetTimer       ( const String &sTag ) const;
    uint32_t        GetTimerCount   ( ) const                       { return oTimers.GetCount(); }
    TimerDesc      *GetTimerAt      ( uint32_t i )                  { return i < oTimers.GetCount() ? *oTimers.GetAt(i) : nullptr; }
    const TimerDesc *GetTimerAt     ( uint32_t i ) const            { return i < oTimers.GetCount() ? *oTimers.GetAt(i) : nullptr; }
    const String   *GetTimerTagAt   ( uint32_t i ) const            { return i < oTimers.GetCount() ? oTimers.GetKeyAt(i) : nullptr; }
    void            RemoveTimer     ( const String &sTag );
    void            RemoveTimerAt   ( uint32_t i );
    void            RemoveAllTimers ( );

    // The action that instantiation calls last
    void            SetInitialAction( const String &sTag )          { sInitialAction = sTag; }
    const String   &GetInitialAction( ) const                       { return sInitialAction; }

    // References and file
    bool            SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bDeep ) const override;
    // On a filled template a component whose tag is taken comes in under a longer tag, whereas an
    // action or timer whose tag is taken is skipped and the existing one stays.
    bool            Load            ( ) override;                   // adds to the tables as they are
    bool            Reload          ( ) override;                   // empties the tables, then loads
    bool            Save            ( ) override;

protected:
                    HUDTemplate     ( );                            // type 19, count 1, savable
                   ~HUDTemplate     ( ) override;
                    HUDTemplate     ( const HUDTemplate & )         = delete;
    HUDTemplate    &operator=       ( const HUDTemplate & )         = delete;

private:
    // Memory::New and Memory::Delete need the protected constructor and destructor. Other outside
    // code cannot put a template on the stack or delete it directly, which would go past the
    // reference count.
    friend class Memory;
    // Declared by name here and defined next to the loading code, so users of this header do not
    // need the definition of File.
    class Reader;

    // File sections
    bool            LoadGeneralAttributes( Reader &r );
    // The section loaders return false when their section cannot be opened or a record runs past
    // its end. Load does not stop on that: entries read before the damage stay, and the next
    // section is still tried.
    bool            LoadElements    ( Reader &r );
    bool            LoadActions     ( Reader &r );
    bool            LoadTimers      ( Reader &r );
    // False means that the record ran past its section. The description is then partly filled and
    // still belongs to the caller, who must delete it.
    bool            ReadElement     ( Reader &r, ElementDesc &o );  // the record after its tag and kind
    void            ReadResource    ( Reader &r, ElementDesc &o, ElementDesc::ResourceSlot e );
    void            ClearParentCycles( );                           // after a load: each cycle opened once
    bool            SaveGeneralAttributes( File &f );
    bool            SaveElements    ( File &f );
    bool            SaveActions     ( File &f );
    bool            SaveTimers      ( File &f );
    void            WriteElement    ( File &f, const ElementDesc &o );

    // Takes a finished description, unlike CreateElement, which makes an empty one. LoadElements
    // relies on this to fill a record before it becomes visible in the table, and to offer the
    // same description again under another tag.
    bool            AddElement      ( const String &sTag, ElementDesc *p ); // false (p not taken) when refused
    void            FreeElementAt   ( uint32_t i );                 // no subtree step

    StringHashTable<ElementDesc *, 0> oElements;                    // owned
    StringHashTable<ActionDesc *, 0>  oActions;                     // owned
    StringHashTable<TimerDesc *, 0>   oTimers;                      // owned
    String          sInitialAction;
};

}} // namespace Corvane::EngineCore
