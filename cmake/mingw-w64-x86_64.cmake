# Cross-builds the Windows x64 deliverables on Debian with MinGW-w64 (posix
# threads, which std::thread needs). VEXMIRE_WINDOWS_PREFIX names the folder
# that holds the libraries built for Windows (libpng, libjpeg); zlib comes with
# the MinGW packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXMIRE_WINDOWS_PREFIX)

# Libraries and headers come only from the Windows folders (never glibc's
# /usr/include); CMake packages may come from the host, for the header-only
# dependencies and JUCE's own CMake code.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${VEXMIRE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The deliverables import only Windows system DLLs.
set(mingw_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mingw_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mingw_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${mingw_static_runtime}")
