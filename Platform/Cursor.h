#pragma once
// System mouse cursors of the window system and the pointer's visibility. A cursor is made only
// while the video subsystem is up and holds it until destroyed; without it every call fails or does
// nothing. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Cursor
{
public:
    enum Shape : uint32_t { kShapeArrow = 0, kShapeHand = 1, kShapeIBeam = 2, kShapeCross = 3, kShapeWait = 4 };

    static Cursor      *CreateSystem    ( Shape eShape );   // null without a video subsystem
    void                Destroy         ( );                // and frees this object
    void                Select          ( );                // becomes the pointer's shape
    Shape               GetShape        ( ) const           { return eShape; }

    // Pointer visibility; false when there is no video subsystem
    static bool         Show            ( bool bShow );

private:
                        Cursor          ( ) = default;
                       ~Cursor          ( ) = default;

    void               *pNative         = nullptr;          // SDL_Cursor
    Shape               eShape          = kShapeArrow;
};

}} // namespace Corvane::EngineCore
