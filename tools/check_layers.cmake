# Fails when a source file includes a header of a higher layer, when a tool or a benchmark
# includes a test header, when a part of the preset or the sample library includes a facade, or
# when a collaborator of the live track includes the track.
# Run with: cmake -DROOT=<source tree> -P tools/check_layers.cmake
#
# The layers, lowest first; each may include its own headers and those of the layers below:
#   foundation <- engine <- content, performance <- manager <- ui <- plugin <- standalone
# The editor's layer (ui/) is checked by its parts as well: the shared widgets at the bottom,
# the library, the feature panels and the settings page beside each other above them, and the
# editor that composes them at the top.
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

set(layers foundation engine content performance manager
    widgets library panels settings editor plugin standalone)
set(dirs_foundation foundation)
set(dirs_engine engine)
set(dirs_content content)
set(dirs_performance performance)
set(dirs_manager manager)
set(dirs_widgets ui/widgets)
set(dirs_library ui/library)
set(dirs_panels ui/panels)
set(dirs_settings ui/settings)
set(dirs_editor ui/editor)
set(dirs_plugin plugin)
set(dirs_standalone standalone)
# What each layer may include, besides its own headers.
set(below_foundation "")
set(below_engine foundation)
set(below_content foundation engine)
set(below_performance foundation engine)
set(below_manager foundation engine content performance)
set(below_widgets foundation engine content performance manager)
set(below_library ${below_widgets} widgets)
set(below_panels ${below_widgets} widgets)
set(below_settings ${below_widgets} widgets)
set(below_editor ${below_widgets} widgets library panels settings)
set(below_plugin ${below_editor} editor)
set(below_standalone ${below_plugin} plugin)

# The layer of every header, by file name (include paths are flat within a layer).
function(files_of_layer layer out)
    set(result "")
    foreach(dir ${dirs_${layer}})
        if(NOT IS_DIRECTORY "${ROOT}/${dir}")
            continue()
        endif()
        file(GLOB_RECURSE found "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
        list(APPEND result ${found})
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

foreach(layer ${layers})
    files_of_layer(${layer} files)
    set(files_${layer} "${files}")
    foreach(f ${files})
        get_filename_component(name "${f}" NAME)
        if(name MATCHES "\\.h$")
            set("owner_${name}" ${layer})
        endif()
    endforeach()
endforeach()

set(violations "")

function(check_includes file allowed label)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        if(DEFINED "owner_${name}")
            list(FIND allowed "${owner_${name}}" at)
            if(at EQUAL -1)
                file(RELATIVE_PATH rel "${ROOT}" "${file}")
                set(violations "${violations}\n  ${rel} (${label}) includes ${included} (${owner_${name}})" PARENT_SCOPE)
            endif()
        endif()
    endforeach()
endfunction()

foreach(layer ${layers})
    set(allowed ${layer} ${below_${layer}})
    foreach(f ${files_${layer}})
        check_includes("${f}" "${allowed}" ${layer})
    endforeach()
endforeach()

# Tools and benchmarks share the tests' helpers in tests/support/, except those that include the
# test framework; every other header of the tests is theirs alone.
file(GLOB_RECURSE test_headers "${ROOT}/tests/*.h")
set(shared_helpers "")
foreach(h ${test_headers})
    get_filename_component(name "${h}" NAME)
    get_filename_component(dir "${h}" DIRECTORY)
    file(STRINGS "${h}" framework REGEX "^[ \t]*#[ \t]*include[ \t]*<g(test|mock)/")
    if(dir STREQUAL "${ROOT}/tests/support" AND NOT framework)
        list(APPEND shared_helpers "${h}")
    elseif(NOT DEFINED "owner_${name}")
        set("owner_${name}" tests)
    endif()
endforeach()
file(GLOB_RECURSE outside "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.h" "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
list(APPEND outside ${shared_helpers})
foreach(f ${outside})
    check_includes("${f}" "${layers}" "tool or benchmark")
endforeach()

# The facades of the preset and the sample library are for the layers above: the parts they
# are made of (the files in the subfolders of content/) are given what they need, never a facade.
file(GLOB content_subfolders LIST_DIRECTORIES true "${ROOT}/content/*")
foreach(sub ${content_subfolders})
    if(NOT IS_DIRECTORY "${sub}")
        continue()
    endif()
    file(GLOB_RECURSE parts "${sub}/*.h" "${sub}/*.cpp")
    foreach(f ${parts})
        foreach(facade TQPresetManager TQSampleManager)
            file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?${facade}\\.h\"")
            if(lines)
                file(RELATIVE_PATH rel "${ROOT}" "${f}")
                set(violations "${violations}\n  ${rel} (a part of a content library) includes ${facade}.h")
            endif()
        endforeach()
    endforeach()
endforeach()

# The live track composes its collaborators; each is given the values it works on, or the
# narrow interface of the few calls it needs, never the track: so no collaborator's unit
# includes TQTrack.h or declares the track, and the track and its parts form no cycle.
set(track_collaborators TQSample TQDice TQTrackPlayer TQPatternEditor TQMidiFileTransfer TQTrackRoll TQTrackState)
foreach(unit ${track_collaborators})
    foreach(ext h cpp)
        set(f "${ROOT}/engine/${unit}.${ext}")
        if(NOT EXISTS "${f}")
            continue()
        endif()
        file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?TQTrack\\.h\"")
        if(lines)
            set(violations "${violations}\n  engine/${unit}.${ext} (a collaborator of the track) includes TQTrack.h")
        endif()
        # Nor does it declare the track ahead to hold a pointer or reference to it.
        file(STRINGS "${f}" lines REGEX "^[ \t]*(class|struct)[ \t]+TQTrack[ \t]*;")
        if(lines)
            set(violations "${violations}\n  engine/${unit}.${ext} (a collaborator of the track) declares class TQTrack")
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes against the layers:${violations}")
endif()
message(STATUS "Every include keeps to the layers")
