#pragma once
// A temporary folder for file tests, removed with everything below it when the object goes.
// Files and folders are created from relative paths; parent folders appear as needed.

#include <string>

namespace VelmoTest {

class TempTree
{
public:
                TempTree        ( );
               ~TempTree        ( );
                TempTree        ( const TempTree & )            = delete;
    TempTree   &operator=       ( const TempTree & )            = delete;

    const std::string &Root     ( ) const                       { return sRoot; }
    std::string Path            ( const std::string &sRelative ) const { return sRoot + "/" + sRelative; }
    std::string AddFile         ( const std::string &sRelative, const std::string &sContent );
    std::string AddFolder       ( const std::string &sRelative );
    std::string Read            ( const std::string &sRelative ) const;    // empty when missing
    bool        Exists          ( const std::string &sRelative ) const;

private:
    std::string sRoot;
};

} // namespace VelmoTest
