#!/usr/bin/env bash
# Fails when a file of the engine, the platform layer or the player includes a header of a layer
# above its own: layers depend one way, downward. Reads the include lines only, so it takes well
# under a second. Tests, benchmarks, fuzz targets and tools sit above every layer and are not read.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers from the ground up, one a line: its name, then the shell patterns of its files (paths
# from the tree's root). A file belongs to the first line that matches it. The kernel's headers are
# the kernel object that every layer reads; its sources create, wire and run the services of the
# layers below them, so they sit above those layers.
layers='
Ground          Platform/* External/* EngineCore/Vlmx/*
Kernel          EngineCore/Kernel/*.h
LowLevel        EngineCore/LowLevel/*
HighLevel       EngineCore/HighLevel/*
EditionLevel    EngineCore/EditionLevel/*
KernelStart     EngineCore/Kernel/*.cpp
Messaging       EngineCore/Messaging/*
Network         EngineCore/Network/*
Cache           EngineCore/Cache/*
Engine          EngineCore/Engine/*
Player          Player/*
'
# The foundation every layer shares: the core's memory, strings, containers and log.
foundation='
EngineCore/LowLevel/Core/Memory.h
EngineCore/LowLevel/Core/String.h
EngineCore/LowLevel/Core/Log.h
EngineCore/LowLevel/Core/Array.h
EngineCore/LowLevel/Core/IntegerHashTable.h
EngineCore/LowLevel/Core/StringHashTable.h
'

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' Platform External EngineCore Player |
awk -v layers="$layers" -v foundation="$foundation" '
  BEGIN {
    n = split(layers, lines, "\n")
    for (i = 1; i <= n; ++i) {
      k = split(lines[i], w, /[ \t]+/)
      if (k < 2) continue
      ++levels; name[levels] = w[1]
      for (j = 2; j <= k; ++j) {
        if (w[j] == "") continue
        re = w[j]; gsub(/\./, "\\.", re); gsub(/\*/, ".*", re)
        ++patterns; regex[patterns] = "^" re "$"; level[patterns] = levels
      }
    }
    split(foundation, f, "\n"); for (i in f) if (f[i] != "") shared[f[i]] = 1
  }
  function levelof(path,   i) {
    for (i = 1; i <= patterns; ++i) if (path ~ regex[i]) return level[i]
    return 0
  }
  {
    file = $0; sub(/:.*/, "", file)
    line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    ++checked
    if (target in shared) next
    from = levelof(file); to = levelof(target)
    if (from == 0 || to == 0) {
      printf "%s:%s: %s has no layer: place its folder in scripts/check-layers.sh\n", file, line, (from == 0 ? file : target)
      ++bad; next
    }
    if (to > from) {
      printf "%s:%s: includes %s: %s may not include %s, a layer above it\n", file, line, target, name[from], name[to]
      ++bad
    }
  }
  END {
    if (bad) { printf "layers: %d include line(s) run upward or out of the layers\n", bad; exit 1 }
    printf "layers: %d include lines checked, none runs upward\n", checked
  }'
