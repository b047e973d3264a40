#pragma once
// Writes HUD template files of any version 0 to 12 on ByteWriter, field by field, from plain
// records: each field goes out only from the version that holds it. Colours are 0xRRGGBBAA values;
// resource references are names. Kept apart from the engine's own writer, so that the two cannot
// share a mistake unseen.

#include "support/ByteWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

struct HUDElementRecord
{
    std::string sTag;
    uint8_t     iKind           = 0;
    std::string sParent;
    uint32_t    iFlags          = 0;
    uint8_t     iOrigin         = 0;                            // from 5
    float       aPosition[2]    = { };
    float       aSize[2]        = { };
    float       fRotation       = 0.0f;
    float       fReserved       = 0.0f;
    uint8_t     iOpacity        = 0;
    uint8_t     iFillMode       = 0;
    uint8_t     iBlendMode      = 0;                            // from 7
    uint8_t     iShapeType      = 0;
    uint8_t     iZOrder         = 0;
    float       fRoundRectangleFactor = 0.0f;                   // from 4
    uint32_t    aColors[3]      = { };                          // background, foreground, border
    std::string sBackgroundImage;
    float       aImageOffset[2] = { };                          // from 11, with the next three
    float       aImageScale[2]  = { };
    uint8_t     iWrapU          = 0;
    uint8_t     iWrapV          = 0;
    std::array<std::string, 4> aEvents;                         // from 2: gain focus, lose focus, mouse enter, mouse leave

    // The text kinds (button, list, label, edit, check) share these
    uint8_t     iKindFlags      = 0;                            // list; edit and check from 12
    std::string sText;
    float       fTextHeight     = 0.0f;
    float       fLetterSpacing  = 0.0f;
    float       fLineSpacing    = 0.0f;                         // from 8
    uint8_t     iCase           = 0;
    uint8_t     iEncoding       = 0;                            // from 11
    uint8_t     iDirection      = 0;                            // from 12
    uint8_t     iHAlign         = 0;
    uint8_t     iVAlign         = 0;
    std::string sFont;
    std::array<std::string, 2> aKindActions;                    // button on-click, on-clicked; check on-checked,
                                                                // on-unchecked; edit, list, slider: the first
    // List
    float       fLeftMargin     = 0.0f;
    float       fRightMargin    = 0.0f;
    float       fItemsHeight    = 0.0f;
    std::string sItemsImage;                                    // from 6, with the colours and scroll bar images
    std::string sItemsImageSelected;
    std::array<uint32_t, 7> aListColors { };                    // odd, even, selected, text selected, bar bg, fg, arrow
    std::array<std::string, 8> aScrollImages;                   // arrow top, bottom; background top, middle, bottom; foreground the same
    float       fScrollBarWidth = 0.0f;                         // from 10, with the next
    float       fArrowsHeight   = 0.0f;

    // Progress, slider, movie, render map, pixel map, check icons
    uint8_t     iValue          = 0;                            // progress value
    uint8_t     iSubType        = 0;                            // progress or slider type
    int16_t     iRangeMin       = 0;
    int16_t     iRangeMax       = 0;
    int16_t     iSliderValue    = 0;
    std::string sResource;                                      // slider thumb, movie, render map or pixel map
    std::array<std::string, 2> aIcons;                          // check: checked, unchecked
};

struct HUDActionRecord
{
    std::string sTag;
    std::vector<std::string> aLines;
    std::string sNote;                                          // from 9
};

struct HUDTimerRecord
{
    std::string sTag;
    uint32_t    iPeriod         = 0;
    std::string sOnTick;
};

struct HUDTemplateRecords
{
    std::string sInitialAction;
    std::vector<HUDElementRecord> aElements;
    std::vector<HUDActionRecord> aActions;
    std::vector<HUDTimerRecord> aTimers;
};

class HUDTemplateWriter
{
public:
    static ByteWriter   Write           ( const HUDTemplateRecords &o, uint8_t iVersion );
    static void         WriteElement    ( ByteWriter &w, const HUDElementRecord &o, uint8_t iVersion );
};

} // namespace VelmoTest
