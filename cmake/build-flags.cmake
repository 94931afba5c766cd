# Loaded through CMAKE_USER_MAKE_RULES_OVERRIDE once the compiler's own defaults are set, before
# they fill the cache: Release at -O2 like RelWithDebInfo (the level the hot routines are tuned
# and measured at), without the debug information. A -DCMAKE_CXX_FLAGS_RELEASE=... still wins.
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
