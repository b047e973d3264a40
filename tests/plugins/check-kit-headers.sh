#!/bin/sh
# The plug-in kit is the headers of EngineCore/Vlmx: they must compile with an include path that
# holds only a copy of that folder and the standard library.
# Usage: check-kit-headers.sh <source root> <C++ compiler> <work folder>
set -eu
root=$1; cxx=$2; work=$3
rm -rf "$work"
mkdir -p "$work/EngineCore/Vlmx"
cp "$root"/EngineCore/Vlmx/*.h "$root"/EngineCore/Vlmx/*.inc "$work/EngineCore/Vlmx/"
{
    for h in "$work"/EngineCore/Vlmx/*.h; do echo "#include \"EngineCore/Vlmx/$(basename "$h")\""; done
    echo 'int main( ) { VLMX::AIVariable v; return int(VLMX::network.kDefaultServerPort.GetType()) + int(sizeof v) + int(VLMX::AIEngineAPI::FindSlot(0)); }'
} > "$work/kit.cpp"
"$cxx" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$work" "$work/kit.cpp"
echo "kit headers compile alone"
