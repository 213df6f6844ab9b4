# Defines the JUCE module targets (juce::juce_core, ...) and JUCE's CMake
# functions (juce_add_plugin, ...) from a copy of the installed JUCE modules
# with the patches in cmake/patches applied. It takes the place of
# find_package (JUCE): Debian's package builds its targets from
# /usr/share/juce/modules directly, which leaves no room for a fix to JUCE's
# own wrapper code.
#
# Nothing here depends on the compiler or the target platform: the copy and the
# patches are made at configure time with CMake and the `patch` program, so a
# cross build uses this file unchanged. The copy is made again only when the
# source folder or a patch changes. All plug-ins, tests and benchmarks of a
# build share the one set of targets defined here.
#
# Cache variables, for a build that finds JUCE elsewhere:
#   VEXMIRE_JUCE_MODULES_SOURCE  the JUCE modules folder to copy
#   VEXMIRE_JUCE_CMAKE_DIR       the folder of JUCEUtils.cmake (JUCE's CMake package)
#   VEXMIRE_JUCEAIDE             JUCE's juceaide helper program, run on the build machine

set(VEXMIRE_JUCE_VERSION 7.0.5)

set(VEXMIRE_JUCE_MODULES_SOURCE "/usr/share/juce/modules" CACHE PATH "The installed JUCE modules that the build copies and patches")

if(NOT VEXMIRE_JUCE_CMAKE_DIR)
    # The build machine's package, also when cross-building: no find root path.
    file(GLOB _vexmire_juce_candidates
        "/usr/lib/*/cmake/JUCE-${VEXMIRE_JUCE_VERSION}/JUCEUtils.cmake"
        "/usr/lib/cmake/JUCE-${VEXMIRE_JUCE_VERSION}/JUCEUtils.cmake"
        "/usr/local/lib/cmake/JUCE-${VEXMIRE_JUCE_VERSION}/JUCEUtils.cmake")
    if(NOT _vexmire_juce_candidates)
        message(FATAL_ERROR "JUCE ${VEXMIRE_JUCE_VERSION}'s CMake package was not found; set VEXMIRE_JUCE_CMAKE_DIR")
    endif()
    list(GET _vexmire_juce_candidates 0 _vexmire_juce_utils)
    get_filename_component(_vexmire_juce_dir "${_vexmire_juce_utils}" DIRECTORY)
    set(VEXMIRE_JUCE_CMAKE_DIR "${_vexmire_juce_dir}" CACHE PATH "JUCE's CMake package folder (JUCEUtils.cmake)")
endif()

find_program(VEXMIRE_JUCEAIDE juceaide
    PATHS "${VEXMIRE_JUCE_CMAKE_DIR}/../../juce"
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VEXMIRE_JUCEAIDE)
    message(FATAL_ERROR "JUCE's juceaide was not found; set VEXMIRE_JUCEAIDE")
endif()

find_program(VEXMIRE_PATCH_PROGRAM patch NO_CMAKE_FIND_ROOT_PATH)
if(NOT VEXMIRE_PATCH_PROGRAM)
    message(FATAL_ERROR "The patch program is needed to patch the JUCE modules")
endif()

# The copy, made again when the source folder or any patch changes.
set(VEXMIRE_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules")
file(GLOB _vexmire_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list(SORT _vexmire_juce_patches)

set(_vexmire_juce_stamp_text "${VEXMIRE_JUCE_MODULES_SOURCE}\n")
foreach(_vexmire_patch IN LISTS _vexmire_juce_patches)
    file(SHA256 "${_vexmire_patch}" _vexmire_patch_hash)
    string(APPEND _vexmire_juce_stamp_text "${_vexmire_patch} ${_vexmire_patch_hash}\n")
endforeach()

set(_vexmire_juce_stamp "${VEXMIRE_JUCE_MODULES_DIR}/.vexmire-patches")
set(_vexmire_juce_stamp_old "")
if(EXISTS "${_vexmire_juce_stamp}")
    file(READ "${_vexmire_juce_stamp}" _vexmire_juce_stamp_old)
endif()

if(NOT _vexmire_juce_stamp_old STREQUAL _vexmire_juce_stamp_text)
    message(STATUS "Copying the JUCE modules to ${VEXMIRE_JUCE_MODULES_DIR} and patching them")
    file(REMOVE_RECURSE "${VEXMIRE_JUCE_MODULES_DIR}")
    file(COPY "${VEXMIRE_JUCE_MODULES_SOURCE}/" DESTINATION "${VEXMIRE_JUCE_MODULES_DIR}")

    foreach(_vexmire_patch IN LISTS _vexmire_juce_patches)
        execute_process(
            COMMAND "${VEXMIRE_PATCH_PROGRAM}" -p1 --forward --batch --silent
                    -d "${VEXMIRE_JUCE_MODULES_DIR}" -i "${_vexmire_patch}"
            RESULT_VARIABLE _vexmire_patch_result
            OUTPUT_VARIABLE _vexmire_patch_output
            ERROR_VARIABLE _vexmire_patch_output)
        if(NOT _vexmire_patch_result EQUAL 0)
            file(REMOVE_RECURSE "${VEXMIRE_JUCE_MODULES_DIR}")
            message(FATAL_ERROR "The JUCE patch ${_vexmire_patch} does not apply:\n${_vexmire_patch_output}")
        endif()
    endforeach()

    file(WRITE "${_vexmire_juce_stamp}" "${_vexmire_juce_stamp_text}")
endif()

# What JUCE's own package configuration does, with the patched copy.
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${VEXMIRE_JUCEAIDE}")
endif()

set(JUCE_MODULES_DIR "${VEXMIRE_JUCE_MODULES_DIR}" CACHE INTERNAL "The path to JUCE modules")

include("${VEXMIRE_JUCE_CMAKE_DIR}/LV2_HELPER.cmake" OPTIONAL)
include("${VEXMIRE_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${VEXMIRE_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(_vexmire_juce_module
        juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats
        juce_audio_plugin_client juce_audio_processors juce_audio_utils juce_box2d
        juce_core juce_cryptography juce_data_structures juce_dsp juce_events
        juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_osc
        juce_product_unlocking juce_video)
    juce_add_module("${VEXMIRE_JUCE_MODULES_DIR}/${_vexmire_juce_module}" ALIAS_NAMESPACE juce)
endforeach()

set(JUCE_FOUND TRUE)
set(JUCE_VERSION ${VEXMIRE_JUCE_VERSION})
