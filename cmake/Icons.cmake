# The program's icon, made while building from icons/kolbrant.svg.
#
#   kolbrant_windows_icon(<variable>)
#       Adds the rule that makes kolbrant.ico (16 to 256 px, the 256 px image
#       stored as PNG) in the build's icons folder, and the target
#       kolbrant_windows_icon that builds it; sets <variable> to the .ico's path.
#
#   kolbrant_windows_resources(<target> <rc-file>)
#       Compiles the resource script <rc-file> (from resources/) into <target>:
#       the icon is made first, windres finds it through the icons folder, and
#       the script is compiled again when the icon or the manifest changes.
#
#   kolbrant_hicolor_icons(<variable> [<png-list-variable>])
#       Adds the rule that draws the icon as PNGs in KOLBRANT_ICON_SIZES
#       (<dir>/NxN/apps/cz.vemarik.kolbrant.png), and the target
#       kolbrant_hicolor_icons that draws them; sets <variable> to <dir> and
#       <png-list-variable> to the PNGs, smallest first.
#
# Needs rsvg-convert (Debian package librsvg2-bin) and icotool (icoutils).

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _kolbrant_root)
set(KOLBRANT_ICON_SVG "${_kolbrant_root}/icons/kolbrant.svg")
# The sizes the icon is drawn in: those of the hicolor theme and of a .ico.
set(KOLBRANT_ICON_SIZES 16 24 32 48 64 128 256)
set(KOLBRANT_RESOURCES_DIR "${_kolbrant_root}/resources")
unset(_kolbrant_root)

function(kolbrant_windows_icon output_variable)
    set(icons_dir "${CMAKE_BINARY_DIR}/icons")
    set(ico "${icons_dir}/kolbrant.ico")
    set(${output_variable} "${ico}" PARENT_SCOPE)
    if(TARGET kolbrant_windows_icon)
        return() # made once, for all the programs
    endif()

    find_program(KOLBRANT_ICOTOOL icotool)
    if(NOT KOLBRANT_ICOTOOL)
        message(FATAL_ERROR "icotool not found: it packs the program's icon "
            "(Debian package icoutils; scripts/install-deps.sh --windows installs it)")
    endif()

    # The .ico holds the small sizes as bitmaps and the 256 px one as PNG, as
    # Windows Vista and later read it.
    kolbrant_hicolor_icons(hicolor bitmaps)
    list(POP_BACK bitmaps large)
    add_custom_command(OUTPUT "${ico}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${icons_dir}"
        COMMAND "${KOLBRANT_ICOTOOL}" --create --output=${ico} ${bitmaps} --raw=${large}
        DEPENDS ${bitmaps} "${large}"
        COMMENT "Making kolbrant.ico"
        VERBATIM)
    add_custom_target(kolbrant_windows_icon DEPENDS "${ico}")
endfunction()

function(kolbrant_windows_resources target rc_file)
    kolbrant_windows_icon(ico)
    cmake_path(GET ico PARENT_PATH icons_dir)
    target_sources(${target} PRIVATE "${rc_file}")
    add_dependencies(${target} kolbrant_windows_icon)
    set_property(SOURCE "${rc_file}" APPEND PROPERTY INCLUDE_DIRECTORIES "${icons_dir}")
    set_property(SOURCE "${rc_file}" APPEND PROPERTY OBJECT_DEPENDS
        "${ico}" "${KOLBRANT_RESOURCES_DIR}/kolbrant.exe.manifest")
endfunction()

function(kolbrant_hicolor_icons output_variable)
    set(hicolor "${CMAKE_BINARY_DIR}/icons/hicolor")
    set(pngs)
    foreach(size ${KOLBRANT_ICON_SIZES})
        list(APPEND pngs "${hicolor}/${size}x${size}/apps/cz.vemarik.kolbrant.png")
    endforeach()
    set(${output_variable} "${hicolor}" PARENT_SCOPE)
    if(ARGC GREATER 1)
        set(${ARGV1} "${pngs}" PARENT_SCOPE)
    endif()
    if(TARGET kolbrant_hicolor_icons)
        return()
    endif()
    find_program(KOLBRANT_RSVG_CONVERT rsvg-convert)
    if(NOT KOLBRANT_RSVG_CONVERT)
        message(FATAL_ERROR "rsvg-convert not found: it draws the program's icon "
            "(Debian package librsvg2-bin; scripts/install-deps.sh installs it)")
    endif()
    foreach(size png IN ZIP_LISTS KOLBRANT_ICON_SIZES pngs)
        cmake_path(GET png PARENT_PATH folder)
        add_custom_command(OUTPUT "${png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
            COMMAND "${KOLBRANT_RSVG_CONVERT}" --width=${size} --height=${size} --format=png
                    --output=${png} "${KOLBRANT_ICON_SVG}"
            DEPENDS "${KOLBRANT_ICON_SVG}" VERBATIM)
    endforeach()
    add_custom_target(kolbrant_hicolor_icons ALL DEPENDS ${pngs})
endfunction()
