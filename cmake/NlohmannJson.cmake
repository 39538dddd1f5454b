# JSON for the language server: Debian's header-only nlohmann-json
# (nlohmann-json3-dev), as the target nlohmann_json::nlohmann_json.
#
# A cross-build takes the same headers from the build machine, where the
# package installs them, but sees its nlohmann/ folder alone: a copy in the
# build folder. The build machine's /usr/include on the cross-compiler's path
# would put the host's C library headers before mingw-w64's.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3.10 REQUIRED)
    return()
endif()

find_package(nlohmann_json 3.10 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
get_target_property(_json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
find_path(KOLBRANT_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS ${_json_include}
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_json_copy ${CMAKE_BINARY_DIR}/nlohmann-json/include)
file(COPY ${KOLBRANT_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${_json_copy})
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_json_copy})
unset(_json_include)
unset(_json_copy)
